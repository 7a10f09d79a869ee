// What the user asks to measure of each file besides the file as a whole: a
// programme made of its tracks (--programme), and a part of it (--start,
// --end).
#pragma once

#include "base/ChannelPosition.h"
#include "base/Timecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One item of a programme's tracks: a whole audio track (from 1), or its
// channels firstChannel to lastChannel (from 1; both 0 for the whole).
struct TrackPick {
    std::uint32_t track = 0;
    std::uint32_t firstChannel = 0;
    std::uint32_t lastChannel = 0;

    bool whole() const { return firstChannel == 0; }
};

struct ProgrammeRequest {
    std::string label;
    std::string tracks;            // as given: "1,2", "3-8", "1:3-8"
    std::vector<TrackPick> picks;  // in the order their channels are taken
    // The layout given, as FFmpeg names it, and its channels' positions;
    // both empty where none was given.
    std::string layout;
    std::vector<ChannelPosition> positions;
};

// A time of --start or --end: seconds from the start of the file, or a
// timecode label read against the file's own start timecode.
struct TimePoint {
    std::string text;  // as given
    double seconds = 0.0;
    std::optional<Timecode> timecode;
};

struct RangeRequest {
    std::optional<TimePoint> start;
    std::optional<TimePoint> end;

    bool any() const { return start || end; }
    bool needsTimecode() const { return (start && start->timecode) || (end && end->timecode); }
};
