// A file's audio streams (its tracks) and its start timecode, as libavformat
// describes them once the streams have been probed; nothing is decoded.
#pragma once

#include "base/AudioTracks.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <string>

// The audio streams of format in file order, the track of stream chosen (an
// index into format's streams, -1 for none), the start timecode and its
// frame rate.
void DescribeTracks(const AVFormatContext& format, int chosen, FileTracks* out);

// The index among format's streams of audio track track (from 1), -1 where
// there is no such track.
int StreamOfTrack(const AVFormatContext& format, std::uint32_t track);

// The audio track (from 1) that the stream at index is, 0 where it is no
// audio stream.
std::uint32_t TrackOfStream(const AVFormatContext& format, int index);

// A track's name from its tags: its title, else its handler's name unless
// that names only the muxer's kind of handler ("SoundHandler", "Core Media
// Audio", "GPAC ISO Audio Handler"); empty for none. Either may be null.
std::string TrackTitle(const char* title, const char* handlerName);

// Where the start timecode and its rate are read from: a timecode tag of the
// format (MXF's material package), else of a data stream (a MOV tmcd
// track), else of a video stream; the rate of the first video stream, else
// of the stream that carries the tag. A tag that is no timecode label, or
// one whose frames the rate does not count, gives none.
struct TimecodeSource {
    const char* formatTag = nullptr;
    const char* dataTag = nullptr;
    FrameRate dataRate;
    const char* videoTag = nullptr;
    FrameRate videoRate;
};
void ChooseTimecode(const TimecodeSource& source, std::string* timecode, FrameRate* rate);
