#include "engine/Gating.h"

#include <algorithm>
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

BlockEnergies PoolBlocks(const StepEnergies* programmes, std::size_t count, std::size_t blockSteps,
                         std::size_t* blocks)
{
    const std::size_t first = blockSteps - 1;
    *blocks = 0;
    for (std::size_t p = 0; p < count; ++p) {
        *blocks += programmes[p].steps > first ? programmes[p].steps - first : 0;
    }
    BlockEnergies energies(
        static_cast<double*>(std::malloc(std::max<std::size_t>(*blocks, 1) * sizeof(double))));
    if (!energies) {
        return energies;
    }
    std::size_t block = 0;
    for (std::size_t p = 0; p < count; ++p) {
        for (std::size_t step = first; step < programmes[p].steps; ++step) {
            energies[block++] = MeanEnergy(programmes[p].energies, step, blockSteps);
        }
    }
    return energies;
}
