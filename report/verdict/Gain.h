// The gain that brings a programme to the target, and what it does to the
// true peak: whether plain gain is enough or a limiter is needed.
#pragma once

#include "model/FileReport.h"
#include "model/Target.h"

#include <optional>

struct GainToTarget {
    double gain;  // dB: the target less the integrated loudness
    std::optional<double>
        peakAfter;        // dBTP: the maximum true peak moved by the gain; none for a peak of -inf
    bool peakAboveLimit;  // that peak is above the target's maximum
};

// The target is the programme's (TargetFor: a mono file's own level where
// the target has one). From the figures as printed (tenths), so the gain is
// in tenths too. None
// for a file not measured or without an integrated loudness (silent, too
// short).
std::optional<GainToTarget> GainFor(const FileReport& file, const Target& target);

// The same gain from the unrounded integrated loudness, to a hundredth, as
// taggers write it; none where GainFor gives none.
std::optional<double> GainInHundredths(const FileReport& file, const Target& target);
