// What a file holds besides the stream measured: its audio streams (the
// tracks), and the start timecode of its frames.
#pragma once

#include "base/Timecode.h"

#include <cstdint>
#include <string>
#include <vector>

// One audio stream of a file, as its container describes it, for a person
// to read.
struct AudioTrackInfo {
    std::string codec;  // the codec's long name
    std::uint32_t channels = 0;
    std::string layout;  // "stereo", "5.1(side)"; empty where the stream names no channels
    double sampleRate = 0.0;
    std::string language;          // as the container tags it ("eng"); empty for none
    std::string title;             // the stream's name, where the container keeps one
    double durationSeconds = 0.0;  // as the container states it; 0 where it states none
    bool decodable = false;        // FFmpeg has a decoder for it
};

struct FileTracks {
    // The file's audio streams in file order: track n is tracks[n - 1].
    std::vector<AudioTrackInfo> tracks;
    // The track the file is measured by when no tracks are chosen (the
    // stream quorl measures), from 1; 0 for none.
    std::uint32_t chosenTrack = 0;
    // The start timecode of the file's frames as the file gives it, ";"
    // before the frames for drop frame; empty for none. The frame rate it
    // counts at, none where the file gives none.
    std::string startTimecode;
    FrameRate frameRate;
};
