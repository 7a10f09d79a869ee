// The loudness range of a programme, from its loudness every 100 ms.
#pragma once

#include "engine/LoudnessSeries.h"

#include <cstddef>

struct LoudnessRange {
    double low;    // LUFS: the 10th percentile of the blocks that pass the gates
    double high;   // LUFS: the 95th percentile
    double width;  // LU: high - low
};

// The range of the short-term blocks of the series, one ending at each step
// from the 30th on: 3 s blocks, ten a second. Blocks below -70 LUFS are
// dropped, then blocks more than 20 LU below the power mean of those left;
// the range spans the 10th to the 95th percentile of the rest. With no
// block left both levels are -inf and the width 0; with one, the width is 0.
// Returns false when there is no memory for the work.
bool MeasureRange(const LoudnessSeries& series, LoudnessRange* out);

// The same over a programme's energies.
bool MeasureRange(const StepEnergies& programme, LoudnessRange* out);
