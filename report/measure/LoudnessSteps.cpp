/*
 * Walks the step energies once, turning each into a momentary and a short-term loudness while
 * tracking the highest of both.
 */
#include "measure/LoudnessSteps.h"

#include "engine/LoudnessSeries.h"

#include <limits>

void ReadSteps(FileReport* file)
{
    const std::vector<double>& energies = file->energies;
    file->steps.clear();
    file->steps.reserve(energies.size());
    // Below any finite loudness, so the first finite value wins. With none above it, the maximum
    // keeps this value and its time is left untouched.
    file->maxMomentary = -std::numeric_limits<double>::infinity();
    file->maxShortTerm = -std::numeric_limits<double>::infinity();
    for (std::size_t step = 0; step < energies.size(); ++step) {
        const LoudnessStep values{
            LoudnessOf(MeanEnergy(energies.data(), step, LoudnessSeries::kMomentarySteps)),
            LoudnessOf(MeanEnergy(energies.data(), step, LoudnessSeries::kShortTermSteps))};
        file->steps.push_back(values);
        // Step 0 of 0.1 s ends at 0.1 s.
        const double end = static_cast<double>(step + 1) * file->stepSeconds;
        if (values.momentary > file->maxMomentary) {
            file->maxMomentary = values.momentary;
            file->maxMomentarySeconds = end;
        }
        if (values.shortTerm > file->maxShortTerm) {
            file->maxShortTerm = values.shortTerm;
            file->maxShortTermSeconds = end;
        }
    }
}
