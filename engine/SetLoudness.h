// The loudness of programmes played one after another, each measured on its
// own: the whole gated over the pooled blocks of every programme, none
// spanning two, as libebur128's ebur128_loudness_global_multiple pools the
// blocks of several meters.
#pragma once

#include "engine/LoudnessRange.h"

#include <cstddef>

struct SetLoudness {
    double integrated;  // LUFS; -inf when no block passes the gates
    LoudnessRange range;
};

// The integrated loudness of the pooled 400 ms blocks of count programmes
// (each programme's blocks end at its 4th step and every step after), gated
// at -70 LUFS and 10 LU below the power mean of those passing it, and the
// range of their pooled 3 s blocks as MeasurePooledRange reads it. Returns
// false when there is no memory for the work.
bool MeasureSetLoudness(const StepEnergies* programmes, std::size_t count, SetLoudness* out);
