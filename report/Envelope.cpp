#include "Envelope.h"

#include <algorithm>

std::size_t RunBegin(std::size_t run, std::size_t count, std::size_t runs)
{
    return run * count / runs;
}

std::vector<CurvePoint> Envelope(const std::vector<LoudnessStep>& steps,
                                 double LoudnessStep::*member, std::size_t maxPoints)
{
    std::vector<CurvePoint> points;
    const std::size_t count = steps.size();
    if (count <= maxPoints) {
        points.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            points.push_back({i, steps[i].*member});
        }
        return points;
    }
    const std::size_t runs = std::max<std::size_t>(maxPoints / 2, 1);
    points.reserve(2 * runs);
    for (std::size_t run = 0; run < runs; ++run) {
        const std::size_t begin = RunBegin(run, count, runs);
        const std::size_t end = RunBegin(run + 1, count, runs);
        std::size_t low = begin;
        std::size_t high = begin;
        for (std::size_t i = begin + 1; i < end; ++i) {
            if (steps[i].*member < steps[low].*member) {
                low = i;
            }
            if (steps[i].*member > steps[high].*member) {
                high = i;
            }
        }
        points.push_back({std::min(low, high), steps[std::min(low, high)].*member});
        if (low != high) {
            points.push_back({std::max(low, high), steps[std::max(low, high)].*member});
        }
    }
    return points;
}
