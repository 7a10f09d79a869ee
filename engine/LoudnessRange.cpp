#include "engine/LoudnessRange.h"

#include "engine/Gating.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kLowPercent = 10;
constexpr std::size_t kHighPercent = 95;

// The percentile of count levels (count >= 1), reordering them: the k-th
// smallest, k being count * percent / 100 rounded to the nearest whole number
// (halves up), and at least 1. That is the rank at which a histogram of the
// levels, summed from the bottom, reaches the share asked for, and the rank
// FFmpeg's ebur128 filter reads, the reference bench/agreement holds quorl
// to. On its 64 files this reads as FFmpeg does, to the tenth, on all but
// one (0.1 LU apart, at a rounding boundary).
// Interpolating between neighbouring ranks parts from it by up to 0.3 LU
// there (speech), and by 1.4 LU where a few blocks stand apart from the rest:
// a 10 s programme whose last half second is 30 dB louder has 71 blocks, the
// five that hold the loud end 3 LU apart, and the 95th percentile would fall
// halfway between the lowest two. Binning the levels into 0.1 LU, as a
// histogram of fixed size would, moves nine of the 64 ranges by 0.1 LU.
double Percentile(double* levels, std::size_t count, std::size_t percent)
{
    const std::size_t rank = std::max<std::size_t>(1, (count * percent + 50) / 100);
    std::nth_element(levels, levels + rank - 1, levels + count);
    return levels[rank - 1];
}

}  // namespace

bool MeasureRange(const LoudnessSeries& series, LoudnessRange* out)
{
    return MeasureRange(series.steps(), out);
}

bool MeasureRange(const StepEnergies& programme, LoudnessRange* out)
{
    std::size_t blocks = 0;
    const BlockEnergies levels = Blocks(programme, LoudnessSeries::kShortTermSteps, &blocks);
    if (!levels) {
        return false;
    }
    const std::size_t kept = GateBlocks(levels.get(), blocks, kRangeRelativeGate);
    if (kept == 0) {
        *out = {-HUGE_VAL, -HUGE_VAL, 0.0};
        return true;
    }
    for (std::size_t i = 0; i < kept; ++i) {
        levels[i] = LoudnessOf(levels[i]);
    }
    const double low = Percentile(levels.get(), kept, kLowPercent);
    const double high = Percentile(levels.get(), kept, kHighPercent);
    *out = {low, high, high - low};
    return true;
}
