#include "Gain.h"

#include "Verdict.h"

#include <cmath>

std::optional<GainToTarget> GainFor(const FileReport& file, const Target& target)
{
    if (!file.measured() || !std::isfinite(file.integrated)) {
        return std::nullopt;
    }
    GainToTarget gain{std::rint((target.integrated - file.integrated) * 10.0) / 10.0, std::nullopt, false};
    const double peak = file.maxTruePeak;
    if (std::isfinite(peak)) {
        gain.peakAfter = std::rint((peak + gain.gain) * 10.0) / 10.0;
        gain.peakAboveLimit = AboveLimit(*gain.peakAfter, target.maxTruePeak);
    }
    return gain;
}
