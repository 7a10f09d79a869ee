/*
 * Works out the gain from a programme's loudness to its target, in tenths with its effect on the
 * peak, or in hundredths from the unrounded loudness.
 */
#include "verdict/Gain.h"

#include "text/Words.h"
#include "verdict/Judge.h"
#include "verdict/TargetRequest.h"

#include <cmath>

std::optional<GainToTarget> GainFor(const FileReport& file, const Target& target)
{
    if (!file.measured() || !std::isfinite(file.integrated)) {
        return std::nullopt;
    }
    // From -20.4 to a target of -23.0 the gain is -2.6, and a peak of -0.5 then lands at -3.1.
    GainToTarget gain{Tenths(TargetFor(file, target).integrated - file.integrated), std::nullopt, false};
    const double peak = file.maxTruePeak;
    if (std::isfinite(peak)) {
        // Rounded again, since a sum of two tenths can miss the exact tenth in binary and upset
        // the comparison with the limit.
        gain.peakAfter = Tenths(peak + gain.gain);
        gain.peakAboveLimit = AboveLimit(*gain.peakAfter, target.maxTruePeak);
    }
    return gain;
}

std::optional<double> GainInHundredths(const FileReport& file, const Target& target)
{
    // Asked only whether a gain exists, so that both forms are missing for the same files.
    if (!GainFor(file, target)) {
        return std::nullopt;
    }
    return Hundredths(TargetFor(file, target).integrated - file.unroundedIntegrated) + 0.0;
}
