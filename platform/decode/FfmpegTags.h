// The tags FFmpeg's demuxers read from a file, and the gain a codec's own
// header tells the decoder to apply, in the terms of the audio file service.
#pragma once

#include "decode/AudioDecoder.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <optional>
#include <vector>

// Every tag of the container's metadata, then of the stream's (Ogg keeps its
// comments on the stream), each as FFmpeg names it ("album", "album_artist",
// "REPLAYGAIN_TRACK_GAIN"), in order.
std::vector<StreamTag> TagsOf(const AVFormatContext& format, const AVStream& stream);

// The output gain in dB an Opus identification header states (a signed
// Q7.8 number in its bytes 16 and 17), which FFmpeg's decoders apply to
// every sample they put out; none for another codec, or a header too short.
std::optional<double> HeaderOutputGain(const AVCodecParameters& parameters);
