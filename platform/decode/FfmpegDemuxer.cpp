#include "decode/FfmpegDemuxer.h"

#include "decode/FfmpegStatus.h"
#include "decode/StreamChoice.h"
#include "headers/WaveHeader.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kIoBufferSize = 1 << 16;

int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// The audio stream FFmpeg's command line would measure, among those it can
// decode (StreamChoice.h). -1 when there is none.
int ChooseAudioStream(const AVFormatContext& format, const AVCodec** codec)
{
    std::vector<StreamTraits> streams(format.nb_streams);
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        const AVCodecParameters& parameters = *stream.codecpar;
        streams[i] = {parameters.codec_type == AVMEDIA_TYPE_AUDIO &&
                          avcodec_find_decoder(parameters.codec_id) != nullptr,
                      (stream.disposition & AV_DISPOSITION_DEFAULT) != 0,
                      (stream.event_flags & AVSTREAM_EVENT_FLAG_NEW_PACKETS) != 0,
                      parameters.ch_layout.nb_channels};
    }
    const int chosen = ChooseStream(streams);
    if (chosen >= 0) {
        *codec = avcodec_find_decoder(format.streams[chosen]->codecpar->codec_id);
    }
    return chosen;
}

// How far FFmpeg looks into 16-bit PCM in a WAV file for a compressed stream
// (DTS, as on DTS music discs): as on its command line, up to 32 packets of
// 4 KiB, running every format's probe over them at each doubling; or only 4.
enum class PcmProbe { Full, Short };

AudioStatus OpenOnce(FileSource& source, const std::string& probeName, PcmProbe pcmProbe,
                     std::unique_ptr<FfmpegDemuxer>* out)
{
    auto demuxer = std::make_unique<FfmpegDemuxer>();
    demuxer->cursor = FileCursor{&source, 0};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (!buffer) {
        return AVERROR(ENOMEM);
    }
    demuxer->io.reset(avio_alloc_context(buffer, kIoBufferSize, 0, &demuxer->cursor, FileCursor::Read,
                                         nullptr, source.seekable ? FileCursor::Seek : nullptr));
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
    const int score = av_probe_input_buffer2(format->pb, &container, probeName.c_str(), nullptr, 0, 0);
    if (score < 0) {
        avformat_free_context(format);
        return score == AVERROR_INVALIDDATA || score == AVERROR_EOF ? kAudioFileErr_NotAudio : score;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    if (pcmProbe == PcmProbe::Short && std::strcmp(container->name, "wav") == 0) {
        av_dict_set(&options, "max_probe_packets", "4", 0);
    }
    const int opened = avformat_open_input(&format, probeName.c_str(), container, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input has freed the context. A container the probe
        // only guessed at, from the name or a byte or two (text called
        // x.mp3), that then fails to open was never audio.
        return score < AVPROBE_SCORE_RETRY ? kAudioFileErr_NotAudio : DataStatus(opened);
    }
    demuxer->format.reset(format);

    if (const int found = avformat_find_stream_info(format, nullptr); found < 0) {
        return DataStatus(found);
    }
    const int index = ChooseAudioStream(*format, &demuxer->codec);
    if (index < 0) {
        return kAudioFileErr_NotAudio;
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

// True for 16-bit PCM in a WAV file whose data begins with a packet of
// digital silence: a compressed stream may start after it, beyond where four
// packets reach.
bool PcmBeginsSilent(const FfmpegDemuxer& demuxer, const FileSource& source)
{
    if (std::strcmp(demuxer.format->iformat->name, "wav") != 0 ||
        demuxer.stream()->codecpar->codec_id != AV_CODEC_ID_PCM_S16LE) {
        return false;
    }
    const std::vector<std::uint8_t> head = source.head();
    return DataBeginsSilent(head);
}

}  // namespace

AudioStatus OpenDemuxer(FileSource& source, const std::string& probeName, std::unique_ptr<FfmpegDemuxer>* out)
{
    // Probing all 32 packets of a short PCM file costs seven times what the
    // rest of opening and measuring it does (68 million instructions against
    // 10), and four find DTS where it begins the data. A file on disk is
    // probed again, as far as FFmpeg's command line, where its data begins
    // with silence; a pipe cannot be read twice, and is probed as far at once.
    if (!source.seekable) {
        return OpenOnce(source, probeName, PcmProbe::Full, out);
    }
    if (const AudioStatus err = OpenOnce(source, probeName, PcmProbe::Short, out)) {
        return err;
    }
    if (!PcmBeginsSilent(**out, source)) {
        return 0;
    }
    out->reset();
    return OpenOnce(source, probeName, PcmProbe::Full, out);
}
