/*
 * Turns a loudness series into a report row's steps, energies and maxima in a single pass;
 * stepSeconds must be set beforehand, since the times come from it.
 */
#include "measure/SeriesSteps.h"

#include <limits>

void TakeSteps(const LoudnessSeries& series, FileReport* programme)
{
    programme->steps.clear();
    programme->steps.reserve(series.size());
    // Any finite loudness beats minus infinity; where none does, the maximum stays so and its
    // seconds are left as they were.
    programme->maxMomentary = -std::numeric_limits<double>::infinity();
    programme->maxShortTerm = -std::numeric_limits<double>::infinity();
    programme->energies.assign(series.energies(), series.energies() + series.size());
    programme->tailEnergy = series.tailEnergy();
    programme->tailSteps = series.tailSteps();
    for (std::size_t step = 0; step < series.size(); ++step) {
        const LoudnessStep values{series.momentary(step), series.shortTerm(step)};
        programme->steps.push_back(values);
        // A step is timed by its end: at 0.1 s a step, step 3 ends at 0.4 s.
        const double end = static_cast<double>(step + 1) * programme->stepSeconds;
        // Strictly greater, so of equal maxima the earliest keeps its time.
        if (values.momentary > programme->maxMomentary) {
            programme->maxMomentary = values.momentary;
            programme->maxMomentarySeconds = end;
        }
        if (values.shortTerm > programme->maxShortTerm) {
            programme->maxShortTerm = values.shortTerm;
            programme->maxShortTermSeconds = end;
        }
    }
}
