// The one judge of damage: whether what a decoder meets while it reads a
// stream is damage to the audio, or something that is no audio and no damage
// to it (bytes after its end, whole ID3v2 tags between its frames, the last
// pages of another link of a chained Ogg file, a video stream's errors).
//
// The decoder reports what it sees as events, in the order it sees them, and
// after each call into the libraries has the errors weighed and asks whether
// the stream is damaged; the judge holds every rule and all the state they
// need. It knows nothing of FFmpeg: positions are bytes into the file, times
// the stream's time base.
//
// The rules:
//  - An error logged by a demuxer or by the audio stream's decoder, parser
//    or resampler, and data they reject, are errors in the data; errors
//    logged about another stream, or by no part of the libraries that reads
//    the stream (a tag reader skipping a malformed frame), are not.
//  - Errors while the file was opened are damage, unless the file's length
//    was counted on a first pass and every error was logged by a demuxer
//    that had read past where opening stopped reading in order (the Ogg
//    demuxer, looking for the length in the last pages, finds another link
//    of a chain there); all of that is read again in order, where its
//    errors count.
//  - An error in the data is the end of the stream, not damage, where the
//    stream may have ended: after some audio, and where a length is stated,
//    once the whole of it has been decoded or in a packet that begins at or
//    past the stated end. Audio decoded from the data in error or from any
//    after it is damage.
//  - A packet that begins with a well-formed ID3v2 header starts a tag of
//    the length the header gives, and of any whole tags right after it.
//    Errors in packets that begin within it are no damage once a packet
//    begins at or past its end; where the input ends first, the tag was no
//    whole one, and they are damage where audio decoded after the first of
//    them, and are otherwise judged as an error in its first packet.
//  - A decoder that fails after an error that ended the stream goes on to
//    what follows, unless it fails again with no new input, which ends it.
//  - A stream that states or counts a length above 0 and yields no audio at
//    all is damage; one that states none, or 0, is silence.
//  - Codec parameters that change mid-stream (a link of a chain coded
//    otherwise) are damage: the decoder keeps those it opened with.
//  - Samples no audio reaches (infinite, NaN, 2^64 or more) are damage.
//  - A packet of samples of a fixed size that ends in part of one (a file
//    cut short) is decoded over its whole frames.
#pragma once

#include "judge/StreamLength.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Who logged an error.
enum class ErrorSource {
    Demuxer,       // a demuxer, which knows how far it has read
    Audio,         // the audio stream's decoder or parser, the resampler, I/O
    OtherStream,   // the decoder or parser of a video or subtitle stream
    Unattributed,  // no part that reads a stream (the ID3v2 tag reader)
};
inline constexpr std::size_t kErrorSources = 4;

using ErrorCounts = std::array<std::uint64_t, kErrorSources>;

// What opening the file logged.
struct OpenReport {
    ErrorCounts errors{};
    std::int64_t earliestDemuxerError = 0;  // how far a demuxer had read at the first
    std::int64_t readInOrderTo = 0;         // where opening stopped reading in order
};

// A packet of the stream as read: pts in the time base, pos its place in the
// file in bytes (either unknown), data its bytes.
struct PacketSeen {
    std::optional<std::int64_t> pts;
    std::optional<std::int64_t> pos;
    std::span<const std::uint8_t> data;
};

class DamageJudge {
public:
    // frameBytes is the size of one frame where the data is nothing but
    // samples of a fixed size, else 0.
    DamageJudge(const StreamLength& length, std::size_t frameBytes);

    // The events.
    void opened(const OpenReport& report);
    // Returns how many of the packet's bytes the decoder is to take; 0 to
    // skip it.
    std::size_t packetRead(const PacketSeen& packet);
    void errorsLogged(ErrorSource source, std::uint64_t count);
    void dataRejected();  // a demuxer or decoder call rejected the data
    void frameDecoded(std::int64_t samples, std::optional<std::int64_t> pts);
    void decoderFailed();  // the decoder rejected data while delivering a frame
    void inputEnded();
    void decoderDrained();
    void parametersChanged();
    void samplesBeyondAudio();

    // Judges the errors reported since they were last weighed, in the
    // context of the packet last read: an error that is no damage ends the
    // stream, or lies within a tag; any other is damage. The decoder weighs
    // them after each call into the libraries, before it asks.
    void weighErrors();

    // The questions, which change nothing. Whether the stream is damaged, as
    // far as the errors weighed tell; once it is, it stays so.
    bool damaged() const { return damaged_; }
    // Whether the decoder has nothing more to deliver: it failed twice with
    // no new input in between.
    bool decoderSpent() const { return spent_; }

private:
    bool forgiven(std::optional<std::int64_t> pts);
    bool pastStatedEnd(std::optional<std::int64_t> pts) const;
    bool endsStream(std::optional<std::int64_t> pts);

    StreamLength length_;
    std::size_t frameBytes_;
    bool damaged_ = false;
    bool pendingError_ = false;
    std::optional<std::int64_t> firstPts_;
    std::optional<std::int64_t> lastPts_;
    std::int64_t decoded_ = 0;
    // The error taken for the end of the stream, if any, and its packet's pts.
    bool ended_ = false;
    std::optional<std::int64_t> endPts_;
    bool failedSinceInput_ = false;
    bool spent_ = false;
    // The tags the packet last read begins within, if any: where they end,
    // and the pts of the packet they begin in; whether an error was found
    // within them, and the samples decoded before the first.
    std::optional<std::int64_t> tagEnd_;
    std::optional<std::int64_t> tagPts_;
    bool inTag_ = false;
    bool errorInTag_ = false;
    std::int64_t decodedBeforeTagError_ = 0;
};
