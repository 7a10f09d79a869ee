// How long the chosen stream is, in frames at its own rate: as the container
// states it, or counted from its packets where the container only estimates.
#pragma once

#include "decode/FfmpegDemuxer.h"

#include <cstdint>
#include <optional>
#include <vector>

// True where the container states no length for the stream, or only one
// estimated from its bit rate (raw ADTS, an MP3 without a Xing header): such
// an estimate may be far off, and is counted instead where the file allows.
bool LengthIsEstimated(const AVFormatContext& format, const AVStream& stream);

// The length the container states, less the leading samples the decoder
// drops: the encoder's priming (Opus pre-skip), and for MP3 the encoder delay
// of a LAME/Info header, which FFmpeg reports as the stream's start time.
// Never below 0.
std::int64_t StatedLength(const AVFormatContext& format, const AVStream& stream, int rate);

// A length the header states where FFmpeg takes none from it: the data chunk
// of a WAV or Wave64 file of fixed-size samples (WaveHeader.h), the DSD
// chunk of a DSDIFF file (DsdiffHeader.h), the frame count of a CAF file.
// None where there is none.
std::optional<std::int64_t> HeaderLength(const AVFormatContext& format, const AVStream& stream,
                                         const FileSource& source);

// The same length before anything is dropped, in the stream's time base:
// where its packets end. None when the container states none.
std::optional<std::int64_t> StatedDuration(const AVFormatContext& format, const AVStream& stream);

// The length of a stream from its packets, read without decoding: their
// durations, less the samples the decoder is told to drop.
struct PacketCount {
    std::int64_t duration = 0;  // in the stream's time base
    AVRational timeBase{0, 1};
    std::int64_t dropped = 0;  // in decoded samples
    bool known = false;        // false when a packet did not say how long it is

    // The count in frames at rate; none when not known.
    std::optional<std::int64_t> frames(int rate) const;
};

// Adds a packet's duration to *sum, the durations of the packets before it.
// False, with *sum as it was, where the packet does not say how long it is (a
// duration of 0 or less) or the sum would pass the largest count.
bool AddDuration(std::int64_t* sum, std::int64_t duration);

// Reads every packet of the demuxer to the end, and counts those of each of
// the streams at indices. A stream's count stops at the first of its
// packets that does not say how long it is. The demuxer is spent
// afterwards: reading starts again on a new one.
std::vector<PacketCount> CountPackets(FfmpegDemuxer& demuxer, const std::vector<int>& indices);
