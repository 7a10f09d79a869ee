#include "decode/FfmpegStreamDecoder.h"

#include "decode/FfmpegChannelLayout.h"
#include "decode/FfmpegStatus.h"
#include "decode/FfmpegTags.h"

#include <algorithm>
#include <cstring>

namespace {

// A library's long name for a format or codec, or its short one.
std::string LongName(const char* longName, const char* name)
{
    return longName ? longName : name;
}

// A time or place as the libraries give it, none where they hold the value
// they spell "unknown" with.
std::optional<std::int64_t> Known(std::int64_t timeOrPlace, std::int64_t unknown)
{
    return timeOrPlace == unknown ? std::nullopt : std::optional(timeOrPlace);
}

// The size of one frame where the data is nothing but samples of a fixed
// size (PCM, and the few other codecs FFmpeg knows an exact size of sample
// for), else 0. Framed PCM (DVD, Blu-ray, SMPTE 302M) has headers of its own.
std::size_t FixedFrameBytes(const AVCodecParameters& parameters)
{
    const bool samplesOnly = av_get_exact_bits_per_sample(parameters.codec_id) > 0;
    return samplesOnly && parameters.block_align > 0 ? static_cast<std::size_t>(parameters.block_align) : 0;
}

}  // namespace

FfmpegStreamDecoder::FfmpegStreamDecoder(FfmpegDemuxer& demuxer, int index, const AVCodec* codec,
                                         LoggedErrors* seen)
    : demuxer_(demuxer), index_(index), codec_(codec), seen_(seen)
{
}

AudioStatus FfmpegStreamDecoder::open(const FileSource& source, bool estimated,
                                      const std::optional<PacketCount>& counted, const LoggedErrors& before)
{
    AVStream* stream = demuxer_.format->streams[index_];
    context_.reset(avcodec_alloc_context3(codec_));
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!context_ || !packet_ || !frame_) {
        return AVERROR(ENOMEM);
    }
    if (const int err = avcodec_parameters_to_context(context_.get(), stream->codecpar); err < 0) {
        return DataStatus(err);
    }
    context_->pkt_timebase = stream->time_base;
    context_->request_sample_fmt = AV_SAMPLE_FMT_FLT;
    // Decoded on this thread alone, where the errors it logs are counted
    // (FfmpegLog): a decoder on threads of its own would log them on those.
    // One thread is the libraries' default; it is set all the same, as the
    // judge relies on it.
    context_->thread_count = 1;
    if (const int err = avcodec_open2(context_.get(), codec_, nullptr); err < 0) {
        return DataStatus(err);
    }
    const int rate = context_->sample_rate;
    const int channels = context_->ch_layout.nb_channels;
    if (rate <= 0 || channels <= 0) {
        return kAudioFileErr_DamagedData;
    }
    if (const AudioStatus err = converter_.setOutput(context_->ch_layout, rate)) {
        return err;
    }
    const AVCodecParameters& parameters = *stream->codecpar;
    extradata_ = parameters.extradata;
    openedExtradata_.assign(parameters.extradata,
                            parameters.extradata + std::max(parameters.extradata_size, 0));
    stream_.sampleRate = rate;
    stream_.channels = static_cast<std::uint32_t>(channels);
    stream_.positions = PositionsOf(context_->ch_layout);
    const AVFormatContext& format = *demuxer_.format;
    stream_.container = LongName(format.iformat->long_name, format.iformat->name);
    stream_.codec = LongName(codec_->long_name, codec_->name);
    stream_.layout = LayoutName(context_->ch_layout);
    stream_.tags = TagsOf(format, *stream);
    stream_.headerGain = HeaderOutputGain(parameters);
    StreamLength length;
    if (estimated) {
        // Counted where the file allows, else as the header states it where
        // FFmpeg does not take it from there (a WAV read through a pipe).
        length.statedFrames = HeaderLength(format, *stream, source);
        length.counted = counted.has_value();
        length.countedFrames = counted ? counted->frames(rate) : std::nullopt;
        stream_.lengthFrames = length.countedFrames.value_or(length.statedFrames.value_or(0));
    } else {
        length.statedFrames = StatedLength(format, *stream, rate);
        length.statedEnd = StatedDuration(format, *stream);
        stream_.lengthFrames = *length.statedFrames;
    }
    judge_.emplace(length, FixedFrameBytes(parameters));
    OpenReport report;
    const LoggedErrors& now = FfmpegErrorsLogged();
    report.errors = ErrorsSince(now, before);
    report.earliestDemuxerError = FfmpegEarliestDemuxerError();
    report.readInOrderTo = avio_tell(format.pb);
    *seen_ = now;
    judge_->opened(report);
    return verdict();
}

// Has the judge weigh the errors reported since it last did: damaged data,
// or 0.
AudioStatus FfmpegStreamDecoder::verdict()
{
    judge_->weighErrors();
    return judge_->damaged() ? kAudioFileErr_DamagedData : 0;
}

void FfmpegStreamDecoder::reportLogged()
{
    const LoggedErrors& now = FfmpegErrorsLogged();
    if (now.total == seen_->total) {
        return;
    }
    reportErrors(ErrorsSince(now, *seen_));
    *seen_ = now;
}

// Tells the judge what a feed took from the log for this stream.
void FfmpegStreamDecoder::reportErrors(const ErrorCounts& errors)
{
    for (std::size_t i = 0; i < kErrorSources; ++i) {
        judge_->errorsLogged(static_cast<ErrorSource>(i), errors[i]);
    }
}

// The status after one step of reading: a demuxer's or decoder's, with
// whatever the libraries logged meanwhile, as the judge sees it. Data in
// error that is no damage (in a tag, or after the end of the stream) is
// taken as done and reading goes on. Other failures (out of memory, an I/O
// error) end the read at once.
AudioStatus FfmpegStreamDecoder::judged(AudioStatus status)
{
    reportLogged();
    if (status == kAudioFileErr_DamagedData) {
        judge_->dataRejected();
    } else if (status != 0) {
        return status;
    }
    return verdict();
}

// Tells the judge where the stream's codec parameters are no longer those
// the decoder was opened with: the demuxer replaces them at a link of a
// chain that is coded otherwise.
void FfmpegStreamDecoder::reportParameters()
{
    const AVCodecParameters& parameters = *demuxer_.format->streams[index_]->codecpar;
    if (parameters.extradata == extradata_) {
        return;
    }
    extradata_ = parameters.extradata;
    const auto size = static_cast<std::size_t>(std::max(parameters.extradata_size, 0));
    if (size != openedExtradata_.size() ||
        (size > 0 && std::memcmp(parameters.extradata, openedExtradata_.data(), size) != 0)) {
        judge_->parametersChanged();
    }
}

// Reads the next packet of the stream into *packet, which is null at the end
// of the input. A demuxer's error ends the input, as on FFmpeg's command
// line; the judge tells whether it is damage. A packet is decoded over as
// many of its bytes as the judge says: a file cut short ends in part of a
// frame, which the decoder would reject.
AudioStatus FfmpegStreamDecoder::readPacket(AVPacket** packet, PacketFeed& feed)
{
    for (;;) {
        FeedItem item;
        feed.next(index_, packet_.get(), &item);
        if (item.result < 0) {
            *packet = nullptr;
            inputEnded_ = true;
            reportErrors(item.logged);
            if (const AudioStatus err = judged(DataStatus(CallStatus(item.result)))) {
                return err;
            }
            judge_->inputEnded();
            return verdict();
        }
        const bool chosen = item.result == 0 && packet_->stream_index == index_;
        if (chosen) {
            reportParameters();
            const std::size_t kept =
                judge_->packetRead({Known(packet_->pts, AV_NOPTS_VALUE),
                                    Known(packet_->pos, -1),
                                    {packet_->data, static_cast<std::size_t>(std::max(packet_->size, 0))}});
            packet_->size = static_cast<int>(kept);
        }
        reportErrors(item.logged);
        if (const AudioStatus err = judged(0)) {
            return err;
        }
        if (chosen && packet_->size > 0) {
            *packet = packet_.get();
            return 0;
        }
        av_packet_unref(packet_.get());
    }
}

// Receives the next decoded frame into frame_, feeding packets of the stream
// as the decoder asks for them, and at the end of the input the flush
// packet. *gotFrame is false once the decoder is drained.
AudioStatus FfmpegStreamDecoder::nextFrame(bool* gotFrame, PacketFeed& feed)
{
    for (;;) {
        const int received = avcodec_receive_frame(context_.get(), frame_.get());
        if (received == 0) {
            reportLogged();
            judge_->frameDecoded(frame_->nb_samples, Known(frame_->best_effort_timestamp, AV_NOPTS_VALUE));
            if (const AudioStatus err = verdict()) {
                return err;
            }
            if (!sawSamples_ && frame_->nb_samples > 0) {
                sawSamples_ = true;
                firstTime_ = Known(frame_->best_effort_timestamp, AV_NOPTS_VALUE);
            }
            *gotFrame = true;
            return 0;
        }
        if (received == AVERROR_EOF) {
            reportLogged();
            judge_->decoderDrained();
            if (const AudioStatus err = verdict()) {
                return err;
            }
            *gotFrame = false;
            return 0;
        }
        if (received != AVERROR(EAGAIN)) {
            if (const AudioStatus err = DecodeStatus(received); err != kAudioFileErr_DamagedData) {
                return err;
            }
            reportLogged();
            judge_->decoderFailed();
            if (const AudioStatus err = verdict()) {
                return err;
            }
            if (judge_->decoderSpent()) {
                *gotFrame = false;
                return 0;
            }
            continue;
        }
        if (const AudioStatus err = judged(0)) {
            return err;
        }
        AVPacket* packet = nullptr;  // the flush packet once the input has ended
        if (!inputEnded_) {
            if (const AudioStatus err = readPacket(&packet, feed)) {
                return err;
            }
        }
        const int sent = avcodec_send_packet(context_.get(), packet);
        if (packet) {
            av_packet_unref(packet);
        }
        if (const AudioStatus err = judged(DecodeStatus(sent))) {
            return err;
        }
    }
}

// Tells the judge where the samples the converter last delivered hold one no
// audio reaches.
AudioStatus FfmpegStreamDecoder::judgedSamples()
{
    if (converter_.deliveredBeyondAudio()) {
        judge_->samplesBeyondAudio();
    }
    return verdict();
}

// Fills out with up to *ioFrames frames. Each pass of the loop is in one of
// three states:
//  - the converter may hold output: input it had no room for in an earlier
//    pass, or, once the decoder is drained, the resampler's delay. It is
//    emptied first, until a pass produces nothing;
//  - decoding: the next frame is decoded and converted, after which the
//    converter may hold the part that did not fit;
//  - drained, with nothing held: the stream has ended, and the call returns
//    what it has (0 frames from then on).
AudioStatus FfmpegStreamDecoder::read(float* out, std::uint32_t* ioFrames, PacketFeed& feed)
{
    const std::uint32_t wanted = *ioFrames;
    const std::size_t channels = stream_.channels;
    std::uint32_t delivered = 0;
    while (delivered < wanted) {
        float* target = out + delivered * channels;
        const int room = static_cast<int>(std::min<std::uint32_t>(wanted - delivered, 1u << 30));
        int produced = 0;
        if (converterMayHold_) {
            if (const AudioStatus err = converter_.convertHeld(decoderDrained_, target, room, &produced)) {
                return err;
            }
            if (const AudioStatus err = judgedSamples()) {
                return err;
            }
            converterMayHold_ = produced > 0;
            delivered += static_cast<std::uint32_t>(produced);
            continue;
        }
        if (decoderDrained_) {
            break;
        }
        bool gotFrame = false;
        if (const AudioStatus err = nextFrame(&gotFrame, feed)) {
            return err;
        }
        if (!gotFrame) {
            decoderDrained_ = true;
            converterMayHold_ = converter_.started();
            continue;
        }
        if (frame_->nb_samples > 0) {
            if (const AudioStatus err = converter_.convertFrame(*frame_, target, room, &produced)) {
                return err;
            }
            if (const AudioStatus err = judgedSamples()) {
                return err;
            }
            delivered += static_cast<std::uint32_t>(produced);
            converterMayHold_ = true;
        }
        av_frame_unref(frame_.get());
    }
    *ioFrames = delivered;
    return 0;
}
