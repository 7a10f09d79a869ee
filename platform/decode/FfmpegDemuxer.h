// A container opened by libavformat on a cursor of its own into the one file
// a decoder may read, with its best audio stream chosen.
//
// No protocol is ever opened: FFmpeg reads through our own I/O callbacks, and
// a demuxer that wants a second resource (a playlist entry, a concat list
// item, an external reference) is refused it.
#pragma once

#include "base/AudioFormat.h"
#include "decode/FfmpegHandles.h"
#include "decode/FileSource.h"

#include <memory>
#include <string>

struct FfmpegDemuxer {
    FileCursor cursor;
    IoContextPtr io;
    FormatContextPtr format;
    int streamIndex = -1;
    const AVCodec* codec = nullptr;  // the decoder for the chosen stream

    AVStream* stream() const { return format->streams[streamIndex]; }
};

// Opens source from its start, probing with probeName (ProbeName.h), reads
// the stream information and chooses the audio stream as FFmpeg's command
// line does; every other stream is discarded.
AudioStatus OpenDemuxer(FileSource& source, const std::string& probeName,
                        std::unique_ptr<FfmpegDemuxer>* out);
