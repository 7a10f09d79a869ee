// AudioDecoder on FFmpeg's libraries: libavformat demuxes, libavcodec
// decodes, libswresample delivers interleaved float.
//
// Input is always the named file, read through our own I/O callbacks: no
// protocol is ever opened, and a demuxer that wants a second resource (a
// playlist entry, a concat list item, an external reference) is refused it.

#include "AudioDecoder.h"
#include "FfmpegHandles.h"
#include "FfmpegLog.h"
#include "FileSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr int kIoBufferSize = 1 << 16;

// True when no sample is an infinity or a NaN: those are never audio, only
// damage in a floating-point file, or a decoder led astray. The loop has no
// early exit, so that it runs in vectors.
bool AllFinite(const float* samples, std::size_t count)
{
    constexpr std::uint32_t kExponent = 0x7F800000u;
    std::uint32_t nonFinite = 0;
    for (std::size_t i = 0; i < count; ++i) {
        nonFinite |= (std::bit_cast<std::uint32_t>(samples[i]) & kExponent) == kExponent;
    }
    return nonFinite == 0;
}

// FFmpeg probes by content and by file-name extension. It only ever sees a
// stand-in name carrying the extension, so that a path such as "rtsp:x" or
// "concat:a.wav|b.wav" can never steer a demuxer into a protocol.
std::string ProbeName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    std::string probeName = "input";
    if (dot != std::string::npos && dot + 1 < name.size()) {
        const std::string extension = name.substr(dot + 1);
        if (std::all_of(extension.begin(), extension.end(),
                        [](unsigned char c) { return std::isalnum(c) != 0; })) {
            probeName += "." + extension;
        }
    }
    return probeName;
}

int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// An opened demuxer on its own cursor into the file, with its stream info
// read and its best audio stream chosen.
struct Demuxer {
    FileCursor cursor;
    IoContextPtr io;
    FormatContextPtr format;
    int streamIndex = -1;
    const AVCodec* codec = nullptr;

    AVStream* stream() const { return format->streams[streamIndex]; }
};

AudioStatus OpenDemuxer(const FileSource& source, const std::string& probeName,
                        std::unique_ptr<Demuxer>* out)
{
    auto demuxer = std::make_unique<Demuxer>();
    demuxer->cursor = FileCursor{&source, 0};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (!buffer) {
        return AVERROR(ENOMEM);
    }
    demuxer->io.reset(avio_alloc_context(buffer, kIoBufferSize, 0, &demuxer->cursor,
                                         FileCursor::Read, nullptr,
                                         source.seekable ? FileCursor::Seek : nullptr));
    if (!demuxer->io) {
        av_free(buffer);
        return AVERROR(ENOMEM);
    }

    AVFormatContext* format = avformat_alloc_context();
    if (!format) {
        return AVERROR(ENOMEM);
    }
    format->pb = demuxer->io.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = RefuseNestedOpen;

    const AVInputFormat* container = nullptr;
    if (const int probed = av_probe_input_buffer2(format->pb, &container, probeName.c_str(), nullptr, 0, 0);
        probed < 0) {
        avformat_free_context(format);
        return probed;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    if (std::strcmp(container->name, "wav") == 0) {
        // FFmpeg looks into 16-bit PCM in a WAV file for a compressed stream
        // (DTS), running every format's probe over the first 32 packets:
        // about 5 ms a file. Four packets find it as well.
        av_dict_set(&options, "max_probe_packets", "4", 0);
    }
    const int opened = avformat_open_input(&format, probeName.c_str(), container, &options);
    av_dict_free(&options);
    if (opened < 0) {
        return opened;  // avformat_open_input has freed the context
    }
    demuxer->format.reset(format);

    if (const int found = avformat_find_stream_info(format, nullptr); found < 0) {
        return found;
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &demuxer->codec, 0);
    if (index < 0) {
        return index;
    }
    demuxer->streamIndex = index;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (static_cast<int>(i) != index) {
            format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    *out = std::move(demuxer);
    return 0;
}

bool StatesLength(const AVFormatContext& format, const AVStream& stream)
{
    return format.duration_estimation_method != AVFMT_DURATION_FROM_BITRATE &&
           (stream.duration != AV_NOPTS_VALUE || format.duration != AV_NOPTS_VALUE);
}

// frames less dropped, and never below 0. A length rescaled from a hostile
// header may be anything, AV_NOPTS_VALUE after an overflow included.
std::int64_t LessDropped(std::int64_t frames, std::int64_t dropped)
{
    if (frames <= 0) {
        return 0;
    }
    if (dropped <= 0) {
        return frames;
    }
    return frames > dropped ? frames - dropped : 0;
}

// The stated length less the leading samples the decoder drops: the
// encoder's priming (Opus pre-skip), and for MP3 the encoder delay of a
// LAME/Info header, which FFmpeg reports as the stream's start time.
std::int64_t StatedLength(const AVFormatContext& format, const AVStream& stream, int rate)
{
    const AVRational frame{1, rate};
    std::int64_t frames =
        stream.duration != AV_NOPTS_VALUE
            ? av_rescale_q_rnd(stream.duration, stream.time_base, frame, AV_ROUND_NEAR_INF)
            : av_rescale_rnd(format.duration, rate, AV_TIME_BASE, AV_ROUND_NEAR_INF);
    frames = LessDropped(frames, stream.codecpar->initial_padding);
    if (std::strcmp(format.iformat->name, "mp3") == 0 && stream.start_time != AV_NOPTS_VALUE) {
        frames = LessDropped(frames, av_rescale_q_rnd(stream.start_time, stream.time_base, frame,
                                                      AV_ROUND_NEAR_INF));
    }
    return frames;
}

// The length of the chosen stream from its packets, read without decoding:
// their durations, less the samples the decoder is told to drop.
struct PacketCount {
    std::int64_t duration = 0;  // in the stream's time base
    AVRational timeBase{0, 1};
    std::int64_t dropped = 0;   // in decoded samples
    bool known = false;         // false when a packet did not say how long it is

    std::int64_t frames(int rate) const
    {
        if (!known) {
            return 0;
        }
        return LessDropped(av_rescale_q_rnd(duration, timeBase, AVRational{1, rate}, AV_ROUND_NEAR_INF),
                           dropped);
    }
};

PacketCount CountPackets(Demuxer& demuxer)
{
    constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();
    PacketCount count;
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        return count;
    }
    count.timeBase = demuxer.stream()->time_base;
    while (av_read_frame(demuxer.format.get(), packet.get()) >= 0) {
        if (packet->stream_index == demuxer.streamIndex) {
            if (packet->duration <= 0 || packet->duration > kMaxCount - count.duration) {
                return count;
            }
            count.duration += packet->duration;
            std::size_t size = 0;
            if (const std::uint8_t* skip =
                    av_packet_get_side_data(packet.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
                skip && size >= 8) {
                count.dropped += static_cast<std::int64_t>(AV_RL32(skip)) + AV_RL32(skip + 4);
            }
        }
        av_packet_unref(packet.get());
    }
    count.known = true;
    return count;
}

ChannelPosition PositionOf(AVChannel channel)
{
    switch (channel) {
    case AV_CHAN_FRONT_LEFT: return ChannelPosition::FrontLeft;
    case AV_CHAN_FRONT_RIGHT: return ChannelPosition::FrontRight;
    case AV_CHAN_FRONT_CENTER: return ChannelPosition::FrontCenter;
    case AV_CHAN_LOW_FREQUENCY: return ChannelPosition::LowFrequency;
    case AV_CHAN_BACK_LEFT: return ChannelPosition::BackLeft;
    case AV_CHAN_BACK_RIGHT: return ChannelPosition::BackRight;
    case AV_CHAN_FRONT_LEFT_OF_CENTER: return ChannelPosition::FrontLeftOfCenter;
    case AV_CHAN_FRONT_RIGHT_OF_CENTER: return ChannelPosition::FrontRightOfCenter;
    case AV_CHAN_BACK_CENTER: return ChannelPosition::BackCenter;
    case AV_CHAN_SIDE_LEFT: return ChannelPosition::SideLeft;
    case AV_CHAN_SIDE_RIGHT: return ChannelPosition::SideRight;
    case AV_CHAN_TOP_CENTER: return ChannelPosition::TopCenter;
    case AV_CHAN_TOP_FRONT_LEFT: return ChannelPosition::TopFrontLeft;
    case AV_CHAN_TOP_FRONT_CENTER: return ChannelPosition::TopFrontCenter;
    case AV_CHAN_TOP_FRONT_RIGHT: return ChannelPosition::TopFrontRight;
    case AV_CHAN_TOP_BACK_LEFT: return ChannelPosition::TopBackLeft;
    case AV_CHAN_TOP_BACK_CENTER: return ChannelPosition::TopBackCenter;
    case AV_CHAN_TOP_BACK_RIGHT: return ChannelPosition::TopBackRight;
    case AV_CHAN_WIDE_LEFT: return ChannelPosition::WideLeft;
    case AV_CHAN_WIDE_RIGHT: return ChannelPosition::WideRight;
    case AV_CHAN_SURROUND_DIRECT_LEFT: return ChannelPosition::SurroundDirectLeft;
    case AV_CHAN_SURROUND_DIRECT_RIGHT: return ChannelPosition::SurroundDirectRight;
    case AV_CHAN_LOW_FREQUENCY_2: return ChannelPosition::LowFrequency2;
    case AV_CHAN_TOP_SIDE_LEFT: return ChannelPosition::TopSideLeft;
    case AV_CHAN_TOP_SIDE_RIGHT: return ChannelPosition::TopSideRight;
    case AV_CHAN_BOTTOM_FRONT_CENTER: return ChannelPosition::BottomFrontCenter;
    case AV_CHAN_BOTTOM_FRONT_LEFT: return ChannelPosition::BottomFrontLeft;
    case AV_CHAN_BOTTOM_FRONT_RIGHT: return ChannelPosition::BottomFrontRight;
    case AV_CHAN_STEREO_LEFT: return ChannelPosition::StereoLeft;
    case AV_CHAN_STEREO_RIGHT: return ChannelPosition::StereoRight;
    default: return ChannelPosition::Unknown;
    }
}

std::vector<ChannelPosition> PositionsOf(const AVChannelLayout& layout)
{
    std::vector<ChannelPosition> positions(static_cast<std::size_t>(layout.nb_channels),
                                           ChannelPosition::Unknown);
    if (layout.order == AV_CHANNEL_ORDER_NATIVE || layout.order == AV_CHANNEL_ORDER_CUSTOM) {
        for (int i = 0; i < layout.nb_channels; ++i) {
            positions[static_cast<std::size_t>(i)] =
                PositionOf(av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(i)));
        }
    }
    return positions;
}

// The layout's name as FFmpeg gives it ("stereo", "5.1(side)"), or nothing
// where the channels are not named.
std::string LayoutName(const AVChannelLayout& layout)
{
    char name[128];
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_describe(&layout, name, sizeof name) < 0) {
        return "";
    }
    return name;
}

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
    ~FfmpegDecoder() override
    {
        // A layout in a custom order holds a channel map of its own.
        av_channel_layout_uninit(&outputLayout_);
        av_channel_layout_uninit(&swrInputLayout_);
    }
    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

    AudioStatus open(const PacketCount& counted, std::uint64_t errorsBefore);
    const DecodedStream& stream() const override { return stream_; }
    AudioStatus read(float* out, std::uint32_t* ioFrames) override;

private:
    AudioStatus nextFrame(bool* gotFrame);
    AudioStatus convert(const std::uint8_t* const* in, int inFrames, float* out, int room,
                        int* produced);
    AudioStatus configureConverter(const AVFrame& frame);
    AudioStatus checked(int result) const;
    bool keepWholeFrames(AVPacket& packet) const;

    std::unique_ptr<FileSource> source_;
    std::unique_ptr<Demuxer> demuxer_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    FramePtr frame_;
    SwrContextPtr swr_;
    AVChannelLayout outputLayout_{};
    AVChannelLayout swrInputLayout_{};
    int swrInputFormat_ = AV_SAMPLE_FMT_NONE;
    int swrInputRate_ = 0;
    bool swrMayHold_ = false;
    bool inputEnded_ = false;
    bool decoderDrained_ = false;
    std::uint64_t errorsBefore_ = 0;  // logged before the file was opened
    DecodedStream stream_{};
};

AudioStatus FfmpegDecoder::open(const PacketCount& counted, std::uint64_t errorsBefore)
{
    errorsBefore_ = errorsBefore;
    AVStream* stream = demuxer_->stream();
    codec_.reset(avcodec_alloc_context3(demuxer_->codec));
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!codec_ || !packet_ || !frame_) {
        return AVERROR(ENOMEM);
    }
    if (const int err = avcodec_parameters_to_context(codec_.get(), stream->codecpar); err < 0) {
        return err;
    }
    codec_->pkt_timebase = stream->time_base;
    codec_->request_sample_fmt = AV_SAMPLE_FMT_FLT;
    if (const int err = avcodec_open2(codec_.get(), demuxer_->codec, nullptr); err < 0) {
        return err;
    }
    const int rate = codec_->sample_rate;
    const int channels = codec_->ch_layout.nb_channels;
    if (rate <= 0 || channels <= 0) {
        return AVERROR_INVALIDDATA;
    }
    if (const int err = av_channel_layout_copy(&outputLayout_, &codec_->ch_layout); err < 0) {
        return err;
    }
    stream_.sampleRate = rate;
    stream_.channels = static_cast<std::uint32_t>(channels);
    stream_.positions = PositionsOf(codec_->ch_layout);
    stream_.container = LongName(demuxer_->format->iformat->long_name, demuxer_->format->iformat->name);
    stream_.codec = LongName(demuxer_->codec->long_name, demuxer_->codec->name);
    stream_.layout = LayoutName(codec_->ch_layout);
    stream_.lengthFrames = StatesLength(*demuxer_->format, *stream)
                               ? StatedLength(*demuxer_->format, *stream, rate)
                               : counted.frames(rate);
    return checked(0);
}

// A call's result as a status, counting any error the libraries logged since
// the file began to be opened as a failure of the data.
AudioStatus FfmpegDecoder::checked(int result) const
{
    if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF) {
        return result;
    }
    return FfmpegErrorsLogged() != errorsBefore_ ? AVERROR_INVALIDDATA : 0;
}

// A file cut short ends in part of a PCM frame; the decoder would reject the
// packet that holds it, so it keeps only the whole frames. Returns false when
// nothing is left.
bool FfmpegDecoder::keepWholeFrames(AVPacket& packet) const
{
    const AVCodecParameters& parameters = *demuxer_->stream()->codecpar;
    const bool pcm = parameters.codec_id >= AV_CODEC_ID_FIRST_AUDIO &&
                     parameters.codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    const int frameBytes = parameters.block_align;
    if (pcm && frameBytes > 0 && packet.size % frameBytes != 0) {
        packet.size -= packet.size % frameBytes;
    }
    return packet.size > 0;
}

// Receives the next decoded frame into frame_, feeding packets as the
// decoder asks for them. *gotFrame is false once the decoder is drained.
AudioStatus FfmpegDecoder::nextFrame(bool* gotFrame)
{
    for (;;) {
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        if (const AudioStatus err = checked(received)) {
            return err;
        }
        if (received == 0) {
            *gotFrame = true;
            return 0;
        }
        if (received == AVERROR_EOF) {
            *gotFrame = false;
            return 0;
        }
        AVPacket* packet = nullptr;
        if (!inputEnded_) {
            const int demuxed = av_read_frame(demuxer_->format.get(), packet_.get());
            if (demuxed < 0 && demuxed != AVERROR_EOF) {
                return demuxed;
            }
            if (const AudioStatus err = checked(demuxed)) {
                return err;
            }
            if (demuxed == AVERROR_EOF) {
                inputEnded_ = true;
            } else if (packet_->stream_index != demuxer_->streamIndex || !keepWholeFrames(*packet_)) {
                av_packet_unref(packet_.get());
                continue;
            } else {
                packet = packet_.get();
            }
        }
        const int sent = avcodec_send_packet(codec_.get(), packet);
        if (packet) {
            av_packet_unref(packet);
        }
        if (const AudioStatus err = checked(sent)) {
            return err;
        }
    }
}

AudioStatus FfmpegDecoder::configureConverter(const AVFrame& frame)
{
    if (swr_ && frame.format == swrInputFormat_ && frame.sample_rate == swrInputRate_ &&
        av_channel_layout_compare(&frame.ch_layout, &swrInputLayout_) == 0) {
        return 0;
    }
    // Channels in an unnamed order pass through as they are when the count
    // matches: both sides then use the same default layout.
    AVChannelLayout in{};
    AVChannelLayout out{};
    const bool unnamed = frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
                         outputLayout_.order == AV_CHANNEL_ORDER_UNSPEC;
    if (unnamed && frame.ch_layout.nb_channels != outputLayout_.nb_channels) {
        return AVERROR_INVALIDDATA;
    }
    if (unnamed) {
        av_channel_layout_default(&in, outputLayout_.nb_channels);
        av_channel_layout_default(&out, outputLayout_.nb_channels);
    } else {
        av_channel_layout_copy(&in, &frame.ch_layout);
        av_channel_layout_copy(&out, &outputLayout_);
    }
    SwrContext* swr = nullptr;
    int err = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, static_cast<int>(stream_.sampleRate),
                                  &in, static_cast<AVSampleFormat>(frame.format), frame.sample_rate,
                                  0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    swr_.reset(swr);
    if (err >= 0) {
        err = swr_init(swr);
    }
    if (err < 0) {
        swr_.reset();
        return err;
    }
    swrInputFormat_ = frame.format;
    swrInputRate_ = frame.sample_rate;
    av_channel_layout_uninit(&swrInputLayout_);
    return av_channel_layout_copy(&swrInputLayout_, &frame.ch_layout);
}

AudioStatus FfmpegDecoder::convert(const std::uint8_t* const* in, int inFrames, float* out,
                                   int room, int* produced)
{
    auto* target = reinterpret_cast<std::uint8_t*>(out);
    const int converted = swr_convert(swr_.get(), &target, room, const_cast<const std::uint8_t**>(in),
                                      inFrames);
    if (converted < 0) {
        return converted;
    }
    if (!AllFinite(out, static_cast<std::size_t>(converted) * stream_.channels)) {
        return AVERROR_INVALIDDATA;
    }
    *produced = converted;
    return 0;
}

AudioStatus FfmpegDecoder::read(float* out, std::uint32_t* ioFrames)
{
    // Asks the converter for what it holds without ending its input: a
    // resampler flushes its delay only when given no input buffers at all.
    static const std::uint8_t* const kNoInput[AV_NUM_DATA_POINTERS] = {};

    const std::uint32_t wanted = *ioFrames;
    const std::size_t channels = stream_.channels;
    std::uint32_t delivered = 0;
    while (delivered < wanted) {
        float* target = out + delivered * channels;
        const int room = static_cast<int>(std::min<std::uint32_t>(wanted - delivered, 1u << 30));
        int produced = 0;
        if (swrMayHold_) {
            // Input beyond the room of an earlier call, or at the end a
            // resampler's delay.
            if (const AudioStatus err =
                    convert(decoderDrained_ ? nullptr : kNoInput, 0, target, room, &produced)) {
                return err;
            }
            swrMayHold_ = produced > 0;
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
            swrMayHold_ = swr_ != nullptr;
            continue;
        }
        if (frame_->nb_samples > 0) {
            if (const AudioStatus err = configureConverter(*frame_)) {
                return err;
            }
            if (const AudioStatus err = convert(frame_->extended_data, frame_->nb_samples, target,
                                                room, &produced)) {
                return err;
            }
            delivered += static_cast<std::uint32_t>(produced);
            swrMayHold_ = true;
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
    // Errors logged from here on fail the file: a demuxer may find damage
    // while it reads the header or looks for the length, and then read on
    // quietly past it.
    const std::uint64_t errorsBefore = FfmpegErrorsLogged();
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
    if (!StatesLength(*demuxer->format, *demuxer->stream()) && source->seekable) {
        counted = CountPackets(*demuxer);
        demuxer.reset();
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
