// What this code counts audio in, and the names it gives each unit: the
// mirrored services and FFmpeg's libraries each say "packets" and
// "samples" of things that are not what the words say elsewhere.
//
//  - A sample is one channel's value at one instant. Every sample this code
//    moves is a 32-bit float, full scale +-1.0: kBytesPerSample bytes.
//  - A frame is one sample of every channel at one instant, interleaved:
//    FrameBytes(channels) bytes. Lengths, positions in a stream, the counts
//    a read asks for and delivers, and rates (frames a second, Hz) are in
//    frames. Oversampled frames are frames at the converter's output rate,
//    1, 2 or 4 times the file's.
//  - A packet means two things. In the mirrored services (AudioConverter's
//    ioNumberDataPackets and ioOutputDataPacketSize, the stream
//    description's mBytesPerPacket and mFramesPerPacket) a packet of linear
//    PCM is one frame: every count of packets there is a count of frames.
//    In FFmpeg's libraries (decode/, and the packets DamageJudge is told of)
//    a packet is a piece of the coded stream as the demuxer reads it
//    (AVPacket), holding any number of frames.
//  - FFmpeg's samples of a decoded frame (AVFrame::nb_samples, and the
//    samples DamageJudge::frameDecoded is told of) are samples of each
//    channel: frames.
//  - Bytes are the bytes of a buffer (mDataByteSize) or places in a file (a
//    packet's pos, the judge's tag ends, a header's offsets).
//  - Time: a stream's timestamps (pts) and the durations it states are in
//    its time base (FFmpeg's AVRational, the seconds of one tick), which
//    decode/ rescales to frames at the stream's rate before anything above
//    it sees them. The meter's steps are 100 ms: a tenth of the rate in
//    whole frames. The report's times are seconds, as doubles.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kBytesPerSample = 4;  // a 32-bit float

// The bytes of one interleaved frame of channels samples.
constexpr std::uint32_t FrameBytes(std::uint32_t channels)
{
    return kBytesPerSample * channels;
}
