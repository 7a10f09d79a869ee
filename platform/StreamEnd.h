// Tells damage inside a stream from bytes after its end that do not decode:
// zeros left by a copy, a tag FFmpeg does not know (Lyrics3, an APEv2 tag
// read through a pipe).
//
// An error in the data counts as damage unless it comes where the stream may
// have ended: after some audio, and where the container states a length,
// once the whole of it has been decoded or in a packet that begins at or past
// the stated end. An error that does not count ends the stream there: audio
// decoded from the data in error or from any after it makes it count after
// all.
#pragma once

#include <cstdint>

class StreamEnd {
public:
    // statedFrames is the stated length in decoded frames and statedDuration
    // the same end in the stream's time base (AV_NOPTS_VALUE where it is not
    // known); statedFrames < 0 where no length is stated.
    StreamEnd(std::int64_t statedFrames, std::int64_t statedDuration);

    // A packet of the stream was read; pts in the stream's time base.
    void packetRead(std::int64_t pts);

    // An error in the data of the packet at pts (AV_NOPTS_VALUE when not
    // known). Returns true when it may lie after the end.
    bool errorAfterEnd(std::int64_t pts);

    // A frame of the given samples was decoded from the packet at pts.
    // Returns false when it is audio from data after an error.
    bool frameDecoded(std::int64_t samples, std::int64_t pts);

    // The samples decoded so far, in frames.
    std::int64_t decodedFrames() const { return decoded_; }

private:
    bool pastStatedEnd(std::int64_t pts) const;

    std::int64_t statedFrames_;
    std::int64_t statedDuration_;
    std::int64_t firstPts_;
    std::int64_t decoded_ = 0;
    bool errorSeen_ = false;
    std::int64_t errorPts_;
};
