// AudioDecoder on FFmpeg's libraries: libavformat demuxes (FfmpegDemuxer),
// libavcodec decodes, libswresample delivers interleaved float
// (FfmpegFrameConverter).

#include "AudioDecoder.h"
#include "FfmpegChannelLayout.h"
#include "FfmpegDemuxer.h"
#include "FfmpegFrameConverter.h"
#include "FfmpegHandles.h"
#include "FfmpegLog.h"
#include "FfmpegStatus.h"
#include "FfmpegStreamLength.h"
#include "FileSource.h"
#include "ProbeName.h"
#include "StreamEnd.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A library's long name for a format or codec, or its short one.
std::string LongName(const char* longName, const char* name)
{
    return longName ? longName : name;
}

class FfmpegDecoder final : public AudioDecoder {
public:
    FfmpegDecoder(std::unique_ptr<FileSource> source, std::unique_ptr<Demuxer> demuxer)
        : source_(std::move(source)), demuxer_(std::move(demuxer))
    {
    }

    AudioStatus open(const PacketCount& counted, std::uint64_t errorsBefore);
    const DecodedStream& stream() const override { return stream_; }
    AudioStatus read(float* out, std::uint32_t* ioFrames) override;

private:
    AudioStatus nextFrame(bool* gotFrame);
    AudioStatus readPacket(AVPacket** packet);
    AudioStatus afterStep(AudioStatus status, std::int64_t pts);
    bool keepWholeFrames(AVPacket& packet) const;

    std::unique_ptr<FileSource> source_;
    std::unique_ptr<Demuxer> demuxer_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    FramePtr frame_;
    FrameConverter converter_;
    std::optional<StreamEnd> end_;
    std::int64_t packetPts_ = AV_NOPTS_VALUE;  // of the packet last read
    std::int64_t promisedFrames_ = 0;          // as stated or counted; 0 when not known
    bool converterMayHold_ = false;
    bool inputEnded_ = false;
    bool decoderDrained_ = false;
    bool failedSinceInput_ = false;  // the decoder failed after the end, with nothing new since
    std::uint64_t errorsCounted_ = 0;  // the libraries' error log, as last looked at
    DecodedStream stream_{};
};

AudioStatus FfmpegDecoder::open(const PacketCount& counted, std::uint64_t errorsBefore)
{
    AVStream* stream = demuxer_->stream();
    codec_.reset(avcodec_alloc_context3(demuxer_->codec));
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!codec_ || !packet_ || !frame_) {
        return AVERROR(ENOMEM);
    }
    if (const int err = avcodec_parameters_to_context(codec_.get(), stream->codecpar); err < 0) {
        return DataStatus(err);
    }
    codec_->pkt_timebase = stream->time_base;
    codec_->request_sample_fmt = AV_SAMPLE_FMT_FLT;
    if (const int err = avcodec_open2(codec_.get(), demuxer_->codec, nullptr); err < 0) {
        return DataStatus(err);
    }
    const int rate = codec_->sample_rate;
    const int channels = codec_->ch_layout.nb_channels;
    if (rate <= 0 || channels <= 0) {
        return kAudioFileErr_DamagedData;
    }
    if (const AudioStatus err = converter_.setOutput(codec_->ch_layout, rate)) {
        return err;
    }
    stream_.sampleRate = rate;
    stream_.channels = static_cast<std::uint32_t>(channels);
    stream_.positions = PositionsOf(codec_->ch_layout);
    stream_.container = LongName(demuxer_->format->iformat->long_name, demuxer_->format->iformat->name);
    stream_.codec = LongName(demuxer_->codec->long_name, demuxer_->codec->name);
    stream_.layout = LayoutName(codec_->ch_layout);
    const AVFormatContext& format = *demuxer_->format;
    const bool estimated = LengthIsEstimated(format, *stream);
    if (estimated) {
        // Counted where the file allows, else as the header states it where
        // FFmpeg does not take it from there (a WAV read through a pipe).
        const std::int64_t header = HeaderLength(format, *stream, *source_);
        stream_.lengthFrames = counted.known ? counted.frames(rate) : std::max<std::int64_t>(header, 0);
        promisedFrames_ = std::max(stream_.lengthFrames, header);
        end_.emplace(header, AV_NOPTS_VALUE);
    } else {
        stream_.lengthFrames = StatedLength(format, *stream, rate);
        promisedFrames_ = stream_.lengthFrames;
        end_.emplace(stream_.lengthFrames, StatedDuration(format, *stream));
    }
    // Errors logged while the file was opened are damage: a demuxer may find
    // it while it reads the header or the stream information, and then read
    // on quietly past it. Except where they all lie ahead of where opening
    // stopped reading in order, in a file that yielded no length there and
    // was counted: the Ogg demuxer looks for the length in the last pages,
    // and fails where they belong to another link of a chain. All of that is
    // demuxed again in order, where its errors count.
    errorsCounted_ = FfmpegErrorsLogged();
    const bool ahead = estimated && source_->seekable && FfmpegEarliestError() > avio_tell(format.pb);
    return errorsCounted_ != errorsBefore && !ahead ? kAudioFileErr_DamagedData : 0;
}

// The status after one step of reading: a demuxer's or decoder's, with
// whatever the libraries logged meanwhile. An error in the data is damage,
// unless it lies within a tag or the stream may have ended before it
// (StreamEnd); then the step is taken as done and reading goes on. Other
// failures (out of memory, an I/O error) end the read at once. pts is that
// of the packet involved.
AudioStatus FfmpegDecoder::afterStep(AudioStatus status, std::int64_t pts)
{
    const std::uint64_t logged = FfmpegErrorsLogged();
    if (status == 0 && logged != errorsCounted_) {
        status = kAudioFileErr_DamagedData;
    }
    errorsCounted_ = logged;
    if (status == kAudioFileErr_DamagedData && end_->errorIsNoDamage(pts)) {
        return 0;
    }
    return status;
}

// A file cut short ends in part of a frame. Where the data is nothing but
// samples of a fixed size (PCM, and the few other codecs FFmpeg knows an
// exact size of sample for), block_align bytes hold one frame; the decoder
// would reject a packet that ends in part of one, so only the whole frames
// are kept. Framed PCM (DVD, Blu-ray, SMPTE 302M) has headers of its own and
// is left to its decoder. Returns false when nothing is left.
bool FfmpegDecoder::keepWholeFrames(AVPacket& packet) const
{
    const AVCodecParameters& parameters = *demuxer_->stream()->codecpar;
    const bool samplesOnly = av_get_exact_bits_per_sample(parameters.codec_id) > 0;
    const int frameBytes = parameters.block_align;
    if (samplesOnly && frameBytes > 0 && packet.size % frameBytes != 0) {
        packet.size -= packet.size % frameBytes;
    }
    return packet.size > 0;
}

// Reads the next packet of the chosen stream into *packet, which is null at
// the end of the input. A demuxer's error ends the input, as on FFmpeg's
// command line; whether it counts as damage is afterStep's.
AudioStatus FfmpegDecoder::readPacket(AVPacket** packet)
{
    for (;;) {
        const int demuxed = av_read_frame(demuxer_->format.get(), packet_.get());
        if (demuxed < 0) {
            *packet = nullptr;
            inputEnded_ = true;
            if (const AudioStatus err = afterStep(DataStatus(CallStatus(demuxed)), packetPts_)) {
                return err;
            }
            return end_->inputEnded() ? 0 : kAudioFileErr_DamagedData;
        }
        if (packet_->stream_index == demuxer_->streamIndex) {
            packetPts_ = packet_->pts;
            end_->packetRead(packetPts_, packet_->pos, packet_->data,
                             static_cast<std::size_t>(std::max(packet_->size, 0)));
        }
        if (const AudioStatus err = afterStep(0, packetPts_)) {
            return err;
        }
        if (packet_->stream_index == demuxer_->streamIndex && keepWholeFrames(*packet_)) {
            *packet = packet_.get();
            return 0;
        }
        av_packet_unref(packet_.get());
    }
}

// Receives the next decoded frame into frame_, feeding packets of the chosen
// stream as the decoder asks for them, and at the end of the input the
// flush packet. *gotFrame is false once the decoder is drained.
AudioStatus FfmpegDecoder::nextFrame(bool* gotFrame)
{
    for (;;) {
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        if (const AudioStatus err = afterStep(DecodeStatus(received), packetPts_)) {
            return err;
        }
        if (received == 0) {
            if (!end_->frameDecoded(frame_->nb_samples, frame_->best_effort_timestamp)) {
                return kAudioFileErr_DamagedData;
            }
            failedSinceInput_ = false;
            *gotFrame = true;
            return 0;
        }
        if (received == AVERROR_EOF) {
            // A file that states a length but delivers no audio at all is
            // damaged (cut right after its header); one that states none, or
            // 0, is silence.
            if (end_->decodedFrames() == 0 && promisedFrames_ > 0) {
                return kAudioFileErr_DamagedData;
            }
            *gotFrame = false;
            return 0;
        }
        if (received != AVERROR(EAGAIN)) {
            // An error after the end: the decoder goes on to what follows,
            // unless it fails again with no new input, which ends it.
            if (failedSinceInput_) {
                *gotFrame = false;
                return 0;
            }
            failedSinceInput_ = true;
            continue;
        }
        AVPacket* packet = nullptr;  // the flush packet once the input has ended
        if (!inputEnded_) {
            if (const AudioStatus err = readPacket(&packet)) {
                return err;
            }
        }
        const int sent = avcodec_send_packet(codec_.get(), packet);
        if (packet) {
            av_packet_unref(packet);
            failedSinceInput_ = false;
        }
        if (const AudioStatus err = afterStep(DecodeStatus(sent), packetPts_)) {
            return err;
        }
    }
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
AudioStatus FfmpegDecoder::read(float* out, std::uint32_t* ioFrames)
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
            converterMayHold_ = produced > 0;
            delivered += static_cast<std::uint32_t>(produced);
            continue;
        }
        if (decoderDrained_) {
            break;
        }
        bool gotFrame = false;
        if (const AudioStatus err = nextFrame(&gotFrame)) {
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
            delivered += static_cast<std::uint32_t>(produced);
            converterMayHold_ = true;
        }
        av_frame_unref(frame_.get());
    }
    *ioFrames = delivered;
    return 0;
}

}  // namespace

AudioStatus OpenAudioDecoder(const std::string& path, std::unique_ptr<AudioDecoder>* outDecoder)
{
    InstallFfmpegLog();
    std::uint64_t errorsBefore = FfmpegErrorsLogged();
    FfmpegTallyErrorPositions();
    std::unique_ptr<FileSource> source;
    if (const AudioStatus err = FileSource::Open(path, &source)) {
        return err;
    }
    const std::string probeName = ProbeName(path);
    std::unique_ptr<Demuxer> demuxer;
    if (const AudioStatus err = OpenDemuxer(*source, probeName, &demuxer)) {
        return err;
    }

    // Where the container states no length, or only estimates one from the
    // bit rate, count the packets on a first pass and decode on a second.
    PacketCount counted;
    if (LengthIsEstimated(*demuxer->format, *demuxer->stream()) && source->seekable) {
        counted = CountPackets(*demuxer);
        demuxer.reset();
        // What counting found, reading goes past again.
        errorsBefore = FfmpegErrorsLogged();
        FfmpegTallyErrorPositions();
        if (const AudioStatus err = OpenDemuxer(*source, probeName, &demuxer)) {
            return err;
        }
    }

    auto decoder = std::make_unique<FfmpegDecoder>(std::move(source), std::move(demuxer));
    if (const AudioStatus err = decoder->open(counted, errorsBefore)) {
        return err;
    }
    *outDecoder = std::move(decoder);
    return 0;
}
