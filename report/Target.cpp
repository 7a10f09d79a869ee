#include "Target.h"

#include "Words.h"

#include <charconv>
#include <cmath>

namespace {

// Differences are judged on the figures as printed, which hold tenths; the
// margin keeps a difference of exactly the tolerance inside it.
constexpr double kMargin = 1e-9;

std::optional<double> ParseLevel(const std::string& text)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string LoudnessReason(double difference, double tolerance, bool passes)
{
    const double tenths = std::rint(difference * 10.0) / 10.0;
    if (tenths == 0.0) {
        return "on target";
    }
    std::string reason = Level(std::fabs(difference)) + (tenths > 0.0 ? " LU above target" : " LU below target");
    if (passes) {
        reason += ", within ±" + Level(tolerance);
    }
    return reason;
}

}  // namespace

Target EbuTarget()
{
    return {"ebu", "EBU R 128", -23.0, 0.5, -1.0};
}

Target AtscTarget()
{
    return {"atsc", "ATSC A/85", -24.0, 2.0, -2.0};
}

std::optional<Target> MakeTarget(const std::string& name, std::optional<double> tolerance,
                                 std::optional<double> maxTruePeak)
{
    Target target;
    if (name == "ebu") {
        target = EbuTarget();
    } else if (name == "atsc") {
        target = AtscTarget();
    } else if (const auto level = ParseLevel(name)) {
        target = {"custom", "", *level, 1.0, -1.0};
    } else {
        return std::nullopt;
    }
    target.tolerance = tolerance.value_or(target.tolerance);
    target.maxTruePeak = maxTruePeak.value_or(target.maxTruePeak);
    return target;
}

std::string DescribeTarget(const Target& target)
{
    const std::string figures = Level(target.integrated) + " LUFS ±" + Level(target.tolerance) +
                                " LU, true peak at most " + Level(target.maxTruePeak) + " dBTP";
    return (target.source.empty() ? std::string("Custom target") : target.source) + ": " + figures;
}

Verdict Judge(const FileReport& file, const Target& target)
{
    if (!file.measured()) {
        return {Outcome::NotMeasured, {UnmeasuredReason(file)}};
    }
    Verdict verdict{Outcome::Pass, {}};
    if (std::isinf(file.integrated)) {
        verdict.outcome = Outcome::Fail;
        verdict.reasons.push_back("silent: no integrated loudness");
    } else {
        const double difference = file.integrated - target.integrated;
        const bool passes = std::fabs(difference) <= target.tolerance + kMargin;
        if (!passes) {
            verdict.outcome = Outcome::Fail;
        }
        verdict.reasons.push_back(LoudnessReason(difference, target.tolerance, passes));
    }
    const double peak = file.maxTruePeak;
    if (PeakAbove(peak, target)) {
        verdict.outcome = Outcome::Fail;
        verdict.reasons.push_back("true peak " + Level(peak) + " dBTP at " +
                                  Clock(file.maxTruePeakSeconds) + ", above " +
                                  Level(target.maxTruePeak));
    } else {
        verdict.reasons.push_back("true peak " + Level(peak) + " dBTP, at most " +
                                  Level(target.maxTruePeak));
    }
    return verdict;
}

OutcomeCounts CountOutcomes(const std::vector<Verdict>& verdicts)
{
    OutcomeCounts counts;
    for (const Verdict& verdict : verdicts) {
        switch (verdict.outcome) {
        case Outcome::Pass: ++counts.pass; break;
        case Outcome::Fail: ++counts.fail; break;
        case Outcome::NotMeasured: ++counts.notMeasured; break;
        }
    }
    return counts;
}

bool PeakAbove(double truePeak, const Target& target)
{
    return truePeak > target.maxTruePeak + kMargin;
}

const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Pass: return "pass";
    case Outcome::Fail: return "fail";
    case Outcome::NotMeasured: return "not measured";
    }
    return "not measured";
}

std::string UnmeasuredReason(const FileReport& file)
{
    switch (file.unmeasured) {
    case Unmeasured::None: return "";
    case Unmeasured::NoSuchFile: return "no such file";
    case Unmeasured::Unreadable: return "cannot be read";
    case Unmeasured::Directory: return "a directory";
    case Unmeasured::NotAudio: return "not audio";
    case Unmeasured::Damaged: return "damaged data";
    case Unmeasured::LayoutChanges: return "a layout that changes";
    case Unmeasured::RateNotMeasurable: return "a sample rate that cannot be measured";
    case Unmeasured::TooManyChannels: return "more channels than can be measured";
    case Unmeasured::Failed: break;
    }
    return "could not be measured (status " + std::to_string(file.status) + ")";
}
