#include "engine/Gating.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::size_t GateBlocks(double* energies, std::size_t count, double relative)
{
    const double absolute = EnergyOf(kAbsoluteGate);
    double sum = 0.0;
    std::size_t passing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (energies[i] >= absolute) {
            sum += energies[i];
            energies[passing++] = energies[i];
        }
    }
    if (passing == 0) {
        return 0;
    }
    const double gate =
        std::max(absolute, EnergyOf(LoudnessOf(sum / static_cast<double>(passing)) + relative));
    std::size_t kept = 0;
    for (std::size_t i = 0; i < passing; ++i) {
        if (energies[i] >= gate) {
            energies[kept++] = energies[i];
        }
    }
    return kept;
}

void FreeBlocks::operator()(double* energies) const
{
    std::free(energies);
}

BlockEnergies Blocks(const StepEnergies& programme, std::size_t blockSteps, std::size_t* blocks)
{
    const std::size_t first = blockSteps - 1;
    *blocks = programme.steps > first ? programme.steps - first : 0;
    BlockEnergies energies(
        static_cast<double*>(std::malloc(std::max<std::size_t>(*blocks, 1) * sizeof(double))));
    if (!energies) {
        return energies;
    }
    for (std::size_t step = first; step < programme.steps; ++step) {
        energies[step - first] = MeanEnergy(programme.energies, step, blockSteps);
    }
    return energies;
}

bool IntegratedLoudness(const StepEnergies& programme, double* out)
{
    std::size_t blocks = 0;
    const BlockEnergies energies = Blocks(programme, LoudnessSeries::kMomentarySteps, &blocks);
    if (!energies) {
        return false;
    }
    const std::size_t kept = GateBlocks(energies.get(), blocks, kIntegratedRelativeGate);
    double sum = 0.0;
    for (std::size_t i = 0; i < kept; ++i) {
        sum += energies[i];
    }
    *out = kept == 0 ? -HUGE_VAL : LoudnessOf(sum / static_cast<double>(kept));
    return true;
}
