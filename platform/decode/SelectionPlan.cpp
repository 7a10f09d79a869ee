/*
 * Turns times in seconds into frame counts and fits the streams to them. PlanSelection builds the
 * plan through FrameAt, and PlannedLength then narrows its frame count by the known stream
 * lengths, so it needs the same starts in the same order.
 */
#include "decode/SelectionPlan.h"

#include <algorithm>
#include <cmath>

std::int64_t FrameAt(double seconds, double rate)
{
    const double frames = std::floor(seconds * rate + 0.5);
    // The negated test also sends NaN to 0.
    if (!(frames > 0.0)) {
        return 0;
    }
    return frames >= 9.2e18 ? kNoEnd : static_cast<std::int64_t>(frames);
}

SelectionPlan PlanSelection(const std::vector<std::int64_t>& starts, double startSeconds, double endSeconds,
                            double rate)
{
    SelectionPlan plan;
    plan.startFrame = FrameAt(startSeconds, rate);
    for (const std::int64_t start : starts) {
        plan.startFrame = std::max(plan.startFrame, start);
    }
    for (const std::int64_t start : starts) {
        // No skip is negative, since startFrame is at least the latest start: starts of 0 and 1024
        // with startSeconds 0 give skips of 1024 and 0.
        plan.skips.push_back(plan.startFrame - start);
    }
    const std::int64_t end = FrameAt(endSeconds, rate);
    plan.frames = end == kNoEnd ? kNoEnd : std::max<std::int64_t>(end - plan.startFrame, 0);
    return plan;
}

std::int64_t PlannedLength(const SelectionPlan& plan, const std::vector<std::int64_t>& starts,
                           const std::vector<std::int64_t>& lengths)
{
    std::int64_t length = plan.frames;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (lengths[i] > 0) {
            length = std::min(length, std::max<std::int64_t>(starts[i] + lengths[i] - plan.startFrame, 0));
        }
    }
    return length == kNoEnd ? 0 : length;
}
