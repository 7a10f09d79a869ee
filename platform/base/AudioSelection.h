// Channels chosen from a file's audio streams to be read as one programme,
// and the part of the file to read.
#pragma once

#include "base/ChannelPosition.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// One channel of a programme: channel (from 1, in the decoder's order) of
// audio track track (from 1, among the file's audio streams in file order).
struct ChannelSource {
    std::uint32_t track = 0;
    std::uint32_t channel = 0;
};

struct AudioSelection {
    // The programme's channels in the order they are delivered; empty for
    // every channel of the track the file is measured by when none is chosen.
    std::vector<ChannelSource> sources;
    // Where each channel is meant to be played, one per source; empty for
    // the positions the tracks give their channels.
    std::vector<ChannelPosition> positions;
    std::string layout;  // the positions' layout by name, for a person; empty for the tracks'
    // The part read, in seconds from the start of the file: frames before
    // startSeconds are dropped and reading stops at endSeconds, each rounded
    // to the nearest frame.
    double startSeconds = 0.0;
    double endSeconds = HUGE_VAL;
};

// Where a selection's frames lay in the file, once read to their end.
struct SelectionSpan {
    double startSeconds = 0.0;  // the first frame delivered, in seconds from the start of the file
    // The track whose end ended the programme before another's, from 1; 0
    // where none ended before the others (or the part asked ended first).
    std::uint32_t shortestTrack = 0;
};
