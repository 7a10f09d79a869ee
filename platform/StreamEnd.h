// Tells damage inside a stream from bytes that are no audio and no damage to
// it: bytes after its end that do not decode (zeros left by a copy, a tag
// FFmpeg does not know: Lyrics3, an APEv2 tag read through a pipe), and whole
// ID3v2 tags between its frames (MP3 files joined end to end).
//
// An error in the data counts as damage unless it comes where the stream may
// have ended: after some audio, and where the container states a length,
// once the whole of it has been decoded or in a packet that begins at or past
// the stated end. An error that does not count ends the stream there: audio
// decoded from the data in error or from any after it makes it count after
// all.
//
// A packet that begins with a well-formed ID3v2 header starts a tag of the
// length the header gives. Errors in packets that begin within the tag do
// not count once a packet begins at or past its end; where the input ends
// first, the tag was no whole one: they are damage where audio decoded after
// the first of them, and are otherwise judged as an error in its first
// packet.
#pragma once

#include <cstddef>
#include <cstdint>

class StreamEnd {
public:
    // statedFrames is the stated length in decoded frames and statedDuration
    // the same end in the stream's time base (AV_NOPTS_VALUE where it is not
    // known); statedFrames < 0 where no length is stated.
    StreamEnd(std::int64_t statedFrames, std::int64_t statedDuration);

    // A packet of the stream was read: pts in the stream's time base, pos its
    // place in the file in bytes (-1 when not known), data its size bytes.
    void packetRead(std::int64_t pts, std::int64_t pos, const std::uint8_t* data, std::size_t size);

    // An error in the data of the packet last read, at pts (AV_NOPTS_VALUE
    // when not known). Returns true when it is no damage: it lies within a
    // tag, or it may lie after the end.
    bool errorIsNoDamage(std::int64_t pts);

    // The input has ended. Returns false when errors within a tag it ended
    // in are damage.
    bool inputEnded();

    // A frame of the given samples was decoded from the packet at pts.
    // Returns false when it is audio from data after an error.
    bool frameDecoded(std::int64_t samples, std::int64_t pts);

    // The samples decoded so far, in frames.
    std::int64_t decodedFrames() const { return decoded_; }

private:
    bool pastStatedEnd(std::int64_t pts) const;
    bool errorAfterEnd(std::int64_t pts);

    std::int64_t statedFrames_;
    std::int64_t statedDuration_;
    std::int64_t firstPts_;
    std::int64_t decoded_ = 0;
    bool errorSeen_ = false;
    std::int64_t errorPts_;
    // The tag the packet last read begins within, if any: where it ends, and
    // the pts of the packet it begins in; whether an error was found within
    // it, and the samples decoded before the first.
    std::int64_t tagEnd_ = -1;
    std::int64_t tagPts_;
    bool inTag_ = false;
    bool errorInTag_ = false;
    std::int64_t decodedBeforeTagError_ = 0;
};
