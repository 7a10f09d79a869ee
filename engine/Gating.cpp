#include "Gating.h"

#include "LoudnessSeries.h"

#include <algorithm>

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
    const double gate = std::max(absolute, EnergyOf(LoudnessOf(sum / static_cast<double>(passing)) + relative));
    std::size_t kept = 0;
    for (std::size_t i = 0; i < passing; ++i) {
        if (energies[i] >= gate) {
            energies[kept++] = energies[i];
        }
    }
    return kept;
}
