#include "SetLoudness.h"

#include "Gating.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

struct Free {
    void operator()(double* energies) const { std::free(energies); }
};

}  // namespace

bool MeasureSetLoudness(const StepEnergies* programmes, std::size_t count, SetLoudness* out)
{
    const std::size_t first = LoudnessSeries::kMomentarySteps - 1;
    std::size_t blocks = 0;
    for (std::size_t p = 0; p < count; ++p) {
        blocks += programmes[p].steps > first ? programmes[p].steps - first : 0;
    }
    std::unique_ptr<double[], Free> energies(
        static_cast<double*>(std::malloc(std::max<std::size_t>(blocks, 1) * sizeof(double))));
    if (!energies) {
        return false;
    }
    std::size_t block = 0;
    for (std::size_t p = 0; p < count; ++p) {
        for (std::size_t step = first; step < programmes[p].steps; ++step) {
            energies[block++] = MeanEnergy(programmes[p].energies, step, LoudnessSeries::kMomentarySteps);
        }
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
