// How the streams of a selection line up on the file's time axis: where each
// begins, in frames from the start of the file at their common rate, gives
// where the programme starts, how many frames each stream drops before it,
// and how many frames the part asked holds.
#pragma once

#include <cstdint>
#include <vector>

struct SelectionPlan {
    std::int64_t startFrame = 0;      // the programme's first frame, from the start of the file
    std::vector<std::int64_t> skips;  // the frames each stream drops before it
    std::int64_t frames = 0;          // the most the programme holds; kNoEnd for a part without an end
};

inline constexpr std::int64_t kNoEnd = INT64_MAX;

// seconds into the file as a frame at rate, to the nearest (a time halfway
// between frames rounds up); kNoEnd for an infinite time, 0 for a negative
// one.
std::int64_t FrameAt(double seconds, double rate);

// The programme starts where every stream has begun (starts, one per stream,
// in frames from the start of the file), or at startSeconds if later; it
// holds the frames up to endSeconds (none where the part ends before it
// starts).
SelectionPlan PlanSelection(const std::vector<std::int64_t>& starts, double startSeconds, double endSeconds,
                            double rate);

// The programme's length as far as the streams' lengths tell (lengths, one
// per stream, 0 where not known): from its start to the earliest end of a
// stream of known length, within the part; 0 where no length is known and
// the part has no end.
std::int64_t PlannedLength(const SelectionPlan& plan, const std::vector<std::int64_t>& starts,
                           const std::vector<std::int64_t>& lengths);
