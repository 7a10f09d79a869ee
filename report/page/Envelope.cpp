#include "page/Envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::vector<EnvelopeRun> Envelope(const std::vector<LoudnessStep>& steps, double LoudnessStep::*member,
                                  std::size_t runs)
{
    const std::size_t count = steps.size();
    runs = std::min(std::max<std::size_t>(runs, 1), count);
    std::vector<EnvelopeRun> envelope;
    envelope.reserve(runs);
    for (std::size_t run = 0; run < runs; ++run) {
        EnvelopeRun summary{run * count / runs, (run + 1) * count / runs,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            0.0};
        // Levels in dB: the mean of their powers, the -0.691 of loudness
        // cancelling out.
        double power = 0.0;
        for (std::size_t i = summary.first; i < summary.end; ++i) {
            const double level = steps[i].*member;
            summary.low = std::min(summary.low, level);
            summary.high = std::max(summary.high, level);
            power += std::pow(10.0, level / 10.0);
        }
        // Within the run's levels, as rounding could take it out of them.
        summary.mean = std::clamp(10.0 * std::log10(power / static_cast<double>(summary.end - summary.first)),
                                  summary.low, summary.high);
        envelope.push_back(summary);
    }
    return envelope;
}
