#include "engine/LoudnessSeries.h"

#include <cmath>

double LoudnessOf(double energy)
{
    return 10.0 * std::log10(energy) - 0.691;
}

double EnergyOf(double loudness)
{
    return std::pow(10.0, (loudness + 0.691) / 10.0);
}

double MeanEnergy(const double* energies, std::size_t step, std::size_t steps)
{
    double sum = 0.0;
    for (std::size_t i = step + 1 > steps ? step + 1 - steps : 0; i <= step; ++i) {
        sum += energies[i];
    }
    return sum / static_cast<double>(steps);
}
