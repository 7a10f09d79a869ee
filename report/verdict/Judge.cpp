#include "verdict/Judge.h"

#include "model/Unmeasured.h"
#include "text/Words.h"
#include "verdict/TargetRequest.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Figures are judged as printed, in tenths; the margin keeps a figure of
// exactly the limit inside it.
constexpr double kMargin = 1e-9;

// Judged against target as it is for the file (TargetFor), mono saying that
// is the level for mono.
Criterion IntegratedLoudness(const FileReport& file, const Target& target, bool mono)
{
    Criterion criterion{"integrated_loudness",
                        "Integrated loudness",
                        false,
                        file.integrated,
                        target.integrated - target.tolerance,
                        target.integrated + target.tolerance,
                        target.unit,
                        ""};
    const std::string figure = Level(file.integrated, true) + " " + target.unit + ": ";
    if (file.tooShort()) {
        criterion.words = figure + "too short for an integrated loudness (under 0.4 s)";
        return criterion;
    }
    if (file.silent()) {
        criterion.words = figure + "silent, no integrated loudness";
        return criterion;
    }
    const double difference = file.integrated - target.integrated;
    criterion.pass = std::fabs(difference) <= target.tolerance + kMargin;
    const double tenths = Tenths(difference);
    const std::string aim = mono
                                ? "the target for mono (" + Limit(target.integrated) + " " + target.unit + ")"
                                : std::string("the target");
    if (tenths == 0.0) {
        criterion.words = figure + (mono ? "on " + aim : std::string("on target"));
        return criterion;
    }
    criterion.words = figure + Level(std::fabs(difference)) + (tenths > 0.0 ? " LU above " : " LU below ") +
                      aim + ", " + (criterion.pass ? "within \u00b1" : "outside \u00b1") +
                      Limit(target.tolerance) + " LU";
    return criterion;
}

Criterion TruePeak(const FileReport& file, const Target& target, std::size_t overs)
{
    const double peak = file.maxTruePeak;
    Criterion criterion{"true_peak",
                        "True peak",
                        !AboveLimit(peak, target.maxTruePeak),
                        peak,
                        std::nullopt,
                        target.maxTruePeak,
                        "dBTP",
                        ""};
    const std::string limit = Limit(target.maxTruePeak, true) + " dBTP";
    criterion.words = criterion.pass
                          ? Level(peak, true) + " dBTP: at most " + limit
                          : Level(peak, true) + " dBTP at " + Clock(file.inFile(file.maxTruePeakSeconds)) +
                                ": above " + limit + ", " + Counted(overs, "over", "overs");
    return criterion;
}

// A criterion of a figure that passes up to a limit: "x unit: at most
// limit", or "x unit at time: above limit", the time one of the file's.
Criterion AtMost(const char* name, const char* label, double value, double limit, const std::string& unit,
                 std::optional<double> seconds)
{
    Criterion criterion{name, label, !AboveLimit(value, limit), Tenths(value), std::nullopt, limit, unit, ""};
    const std::string figure = Level(value, unit != "LU") + " " + unit;
    const std::string bound = Limit(limit, unit != "LU") + " " + unit;
    criterion.words = criterion.pass
                          ? figure + ": at most " + bound
                          : figure + (seconds ? " at " + Clock(*seconds) : "") + ": above " + bound;
    return criterion;
}

// A file's or a set's figures judged, with the overs found in them.
Verdict JudgeFigures(const FileReport& file, const Target& target, std::vector<Over> overs)
{
    Verdict verdict;
    if (!file.measured()) {
        // A request the file cannot meet says which, in words of its own.
        verdict.note = file.problem.empty() ? UnmeasuredReason(file.status) : file.problem;
        return verdict;
    }
    verdict.overs = std::move(overs);
    verdict.criteria.push_back(IntegratedLoudness(file, TargetFor(file, target), JudgedAsMono(file, target)));
    verdict.criteria.push_back(TruePeak(file, target, verdict.overs.size()));
    if (target.maxRange) {
        verdict.criteria.push_back(
            AtMost("loudness_range", "Loudness range", file.range, *target.maxRange, "LU", std::nullopt));
    }
    if (target.maxShortTerm) {
        verdict.criteria.push_back(AtMost("max_short_term", "Maximum short-term", file.maxShortTerm,
                                          *target.maxShortTerm, target.unit,
                                          file.inFile(file.maxShortTermSeconds)));
    }
    std::stable_partition(verdict.criteria.begin(), verdict.criteria.end(),
                          [](const Criterion& criterion) { return !criterion.pass; });
    verdict.outcome = verdict.criteria.front().pass ? Outcome::Pass : Outcome::Fail;
    return verdict;
}

}  // namespace

bool AboveLimit(double value, double limit)
{
    return Tenths(value) > limit + kMargin;
}

std::vector<Over> Overs(const FileReport& file, double maxTruePeak)
{
    std::vector<Over> overs;
    const std::size_t count = file.peaks.size();
    for (std::size_t step = 0; step < count; ++step) {
        if (!AboveLimit(file.peaks[step], maxTruePeak)) {
            continue;
        }
        const double start = static_cast<double>(step) * file.stepSeconds;
        double peak = file.peaks[step];
        while (step + 1 < count && AboveLimit(file.peaks[step + 1], maxTruePeak)) {
            peak = std::max(peak, file.peaks[++step]);
        }
        double end = static_cast<double>(step + 1) * file.stepSeconds;
        if (step + 1 == count && step >= file.wholeSteps()) {
            end = std::max(file.format.durationSeconds, start);
        }
        overs.push_back({start, end, peak});
    }
    return overs;
}

Verdict Judge(const FileReport& file, const Target& target)
{
    return JudgeFigures(file, target, Overs(file, target.maxTruePeak));
}

Verdict JudgeSet(const SetReport& set, const ReportFiles& files, const Target& target)
{
    if (!set.programme.measured()) {
        Verdict verdict;
        verdict.note = "none of its files could be measured";
        return verdict;
    }
    std::vector<Over> overs;
    const std::vector<double>& starts = set.memberStarts;
    for (std::size_t i = 0; i < set.members.size(); ++i) {
        const FileReport file = files.figures(set.members[i]);
        if (file.measured()) {
            for (const Over& over : Overs(file, target.maxTruePeak)) {
                overs.push_back({starts[i] + over.start, starts[i] + over.end, over.peak});
            }
        }
    }
    return JudgeFigures(set.programme, target, std::move(overs));
}

std::vector<std::string> Reasons(const Verdict& verdict)
{
    if (verdict.outcome == Outcome::NotMeasured) {
        return {verdict.note};
    }
    std::vector<std::string> reasons;
    for (const Criterion& criterion : verdict.criteria) {
        if (!criterion.pass) {
            reasons.push_back(LowerFirst(criterion.label) + " " + criterion.words);
        }
    }
    return reasons;
}

std::vector<std::string> SetReasons(const SetReport& set, const Verdict& verdict)
{
    std::vector<std::string> reasons = Reasons(verdict);
    if (std::string note = LeftOutNote(set); !note.empty()) {
        reasons.push_back(std::move(note));
    }
    return reasons;
}

OutcomeCounts CountOutcomes(const std::vector<Verdict>& verdicts)
{
    std::vector<Outcome> outcomes;
    outcomes.reserve(verdicts.size());
    for (const Verdict& verdict : verdicts) {
        outcomes.push_back(verdict.outcome);
    }
    return CountOutcomes(outcomes);
}

OutcomeCounts CountOutcomes(const std::vector<Outcome>& outcomes)
{
    OutcomeCounts counts;
    for (const Outcome outcome : outcomes) {
        switch (outcome) {
        case Outcome::Pass: ++counts.pass; break;
        case Outcome::Fail: ++counts.fail; break;
        case Outcome::NotMeasured: ++counts.notMeasured; break;
        }
    }
    return counts;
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
