#include "verdict/TargetRequest.h"

#include "text/Words.h"
#include "verdict/Presets.h"

#include <charconv>
#include <cmath>

namespace {

// A level as written on the command line: "-16", "-23.5", "+3" (which is
// then refused as positive).
std::optional<double> ParseLevel(const std::string& text)
{
    const std::size_t skip = !text.empty() && text[0] == '+' ? 1 : 0;
    double value = 0.0;
    const char* begin = text.data() + skip;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(begin, end, value);
    if (failure != std::errc() || stop != end || !std::isfinite(value) || (skip && *begin == '-')) {
        return std::nullopt;
    }
    return value;
}

Target FromPreset(const Preset& preset)
{
    Target target;
    target.name = preset.name;
    target.source = preset.label;
    target.unit = preset.unit;
    target.integrated = preset.integrated;
    target.tolerance = preset.tolerance;
    target.maxTruePeak = preset.maxTruePeak;
    target.maxShortTerm = preset.maxShortTerm;
    target.monoIntegrated = preset.monoIntegrated;
    return target;
}

bool SameLimits(const Target& a, const Target& b)
{
    return a.tolerance == b.tolerance && a.maxTruePeak == b.maxTruePeak && a.maxRange == b.maxRange &&
           a.maxShortTerm == b.maxShortTerm;
}

}  // namespace

std::optional<Target> MakeTarget(const TargetRequest& request, std::string* error)
{
    Target target;
    if (const Preset* preset = FindPreset(request.level)) {
        target = FromPreset(*preset);
    } else if (const std::optional<double> level = ParseLevel(request.level)) {
        if (*level > 0.0) {
            const std::size_t digits = request.level[0] == '+' ? 1 : 0;
            *error = request.level + " is above 0 LUFS, and no loudness target is; did you mean -" +
                     request.level.substr(digits) + "?";
            return std::nullopt;
        }
        target.name = "custom";
        target.integrated = *level;
        target.tolerance = kCustomTolerance;
        target.maxTruePeak = kCustomMaxTruePeak;
    } else {
        *error = request.level + " is not a preset (" + PresetNames() + ") nor a level in LUFS";
        return std::nullopt;
    }
    const Target asGiven = target;
    target.tolerance = request.tolerance.value_or(target.tolerance);
    target.maxTruePeak = request.maxTruePeak.value_or(target.maxTruePeak);
    target.maxRange = request.maxRange ? request.maxRange : target.maxRange;
    target.maxShortTerm = request.maxShortTerm ? request.maxShortTerm : target.maxShortTerm;
    if (!target.source.empty() && !SameLimits(asGiven, target)) {
        target.name = "custom";
        target.basedOn = target.source;
        target.source.clear();
    }
    target.title = request.title;
    return target;
}

std::string TargetOrigin(const Target& target)
{
    const bool titled = !target.title.empty();
    std::string origin = target.source;
    if (origin.empty()) {
        origin = std::string(titled ? "custom" : "Custom") +
                 (target.basedOn.empty() ? "" : ", from " + target.basedOn);
    }
    return titled ? target.title + " (" + origin + ")" : origin;
}

std::string DescribeTarget(const Target& target)
{
    std::string text = TargetOrigin(target) + ": " + Limit(target.integrated) + " " + target.unit + " ±" +
                       Limit(target.tolerance) + " LU";
    if (target.monoIntegrated) {
        text += " (mono " + Limit(*target.monoIntegrated) + " " + target.unit + ")";
    }
    text += ", true peak at most " + Limit(target.maxTruePeak, true) + " dBTP";
    if (target.maxRange) {
        text += ", loudness range at most " + Limit(*target.maxRange) + " LU";
    }
    if (target.maxShortTerm) {
        text += ", short-term at most " + Limit(*target.maxShortTerm, true) + " " + target.unit;
    }
    return text;
}

bool JudgedAsMono(const FileReport& programme, const Target& target)
{
    return target.monoIntegrated && programme.format.channels == 1 && !programme.format.dualMono;
}

Target TargetFor(const FileReport& programme, const Target& target)
{
    Target judged = target;
    if (JudgedAsMono(programme, target)) {
        judged.integrated = *target.monoIntegrated;
    }
    return judged;
}
