#include "engine/SetLoudness.h"

#include "engine/Gating.h"

#include <cmath>

bool MeasureSetLoudness(const StepEnergies* programmes, std::size_t count, SetLoudness* out)
{
    std::size_t blocks = 0;
    BlockEnergies energies = PoolBlocks(programmes, count, LoudnessSeries::kMomentarySteps, &blocks);
    if (!energies) {
        return false;
    }
    const std::size_t kept = GateBlocks(energies.get(), blocks, kIntegratedRelativeGate);
    double sum = 0.0;
    for (std::size_t i = 0; i < kept; ++i) {
        sum += energies[i];
    }
    energies.reset();
    out->integrated = kept == 0 ? -HUGE_VAL : LoudnessOf(sum / static_cast<double>(kept));
    return MeasurePooledRange(programmes, count, &out->range);
}
