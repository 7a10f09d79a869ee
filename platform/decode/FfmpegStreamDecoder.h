// One audio stream of an open container decoded to interleaved float frames:
// libavcodec decodes, libswresample delivers (FfmpegFrameConverter). What it
// meets on the way it reports to a DamageJudge of its own, which decides
// whether the stream is damaged or has ended.
//
// It takes its packets from a PacketFeed: straight from the demuxer where
// the stream is read alone (FfmpegDecoder), or from a queue of its own
// where several streams of one file are read in step
// (FfmpegSelectionDecoder).
#pragma once

#include "decode/AudioDecoder.h"
#include "decode/FfmpegDemuxer.h"
#include "decode/FfmpegFrameConverter.h"
#include "decode/FfmpegHandles.h"
#include "decode/FfmpegLog.h"
#include "decode/FfmpegStreamLength.h"
#include "judge/DamageJudge.h"

#include <cstdint>
#include <optional>
#include <vector>

// What the demuxer read next, as a stream's decoder is to take it.
struct FeedItem {
    // The result of reading: 0 with a packet (of any stream), else the
    // demuxer's end or error, which ends the input.
    int result = 0;
    // The errors the libraries logged while the demuxer read it, where the
    // feed has taken them from the log for the stream; otherwise the stream
    // finds them in the log itself.
    ErrorCounts logged{};
};

class PacketFeed {
public:
    virtual ~PacketFeed() = default;
    // Reads what comes next for stream into packet (which holds it when the
    // result is 0) and item.
    virtual void next(int stream, AVPacket* packet, FeedItem* item) = 0;
};

class FfmpegStreamDecoder {
public:
    // The stream at index of demuxer's container, decoded with codec. seen
    // is the libraries' error log as last reported, shared by every stream
    // of the file: what was logged since is this stream's to report.
    FfmpegStreamDecoder(FfmpegDemuxer& demuxer, int index, const AVCodec* codec, LoggedErrors* seen);
    FfmpegStreamDecoder(const FfmpegStreamDecoder&) = delete;
    FfmpegStreamDecoder& operator=(const FfmpegStreamDecoder&) = delete;

    // Opens the decoder. estimated tells whether the container only
    // estimates the stream's length, counted what a first pass found where
    // one was made; before is the log as it was before the file was opened.
    AudioStatus open(const FileSource& source, bool estimated, const std::optional<PacketCount>& counted,
                     const LoggedErrors& before);

    const DecodedStream& stream() const { return stream_; }
    int index() const { return index_; }

    // Decodes up to *ioFrames frames into out, taking packets from feed,
    // and sets *ioFrames to the number delivered: fewer only at the end, 0
    // after it.
    AudioStatus read(float* out, std::uint32_t* ioFrames, PacketFeed& feed);

    // The time of the first frame that held samples, in the stream's time
    // base; none before it, or where the decoder gave it none.
    std::optional<std::int64_t> firstTime() const { return firstTime_; }

    // Tells the judge what the libraries logged since the log was last
    // reported: on a read's way out, so that what this stream's calls logged
    // is not reported as another's.
    void reportLogged();

private:
    AudioStatus nextFrame(bool* gotFrame, PacketFeed& feed);
    AudioStatus readPacket(AVPacket** packet, PacketFeed& feed);
    AudioStatus judged(AudioStatus status);
    AudioStatus verdict();
    void reportErrors(const ErrorCounts& errors);
    void reportParameters();
    AudioStatus judgedSamples();

    FfmpegDemuxer& demuxer_;
    int index_;
    const AVCodec* codec_;
    LoggedErrors* seen_;
    CodecContextPtr context_;
    PacketPtr packet_;
    FramePtr frame_;
    FfmpegFrameConverter converter_;
    std::optional<DamageJudge> judge_;
    // The codec parameters the decoder was opened with, as the stream holds
    // them and as they were.
    const std::uint8_t* extradata_ = nullptr;
    std::vector<std::uint8_t> openedExtradata_;
    bool converterMayHold_ = false;
    bool inputEnded_ = false;
    bool decoderDrained_ = false;
    std::optional<std::int64_t> firstTime_;
    bool sawSamples_ = false;
    DecodedStream stream_{};
};
