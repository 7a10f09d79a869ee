// Which of a file's audio streams is measured, from what the container says
// of each: the rule FFmpeg's command line follows, apart from FFmpeg.
#pragma once

#include <vector>

struct StreamTraits {
    bool decodable = false;       // audio FFmpeg has a decoder for
    bool flaggedDefault = false;  // the container's default flag
    bool carriedPackets = false;  // packets came while the streams were probed
    int channels = 0;
};

// The index of the stream measured among streams: of those decodable, the
// ones that carried packets while the streams were probed come first (a
// stream whose packets begin later, flagged default or not, comes after
// them); among those, the one flagged default, else the one with most
// channels, else the first. -1 when none is decodable.
int ChooseStream(const std::vector<StreamTraits>& streams);
