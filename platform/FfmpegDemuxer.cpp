#include "FfmpegDemuxer.h"

#include "FfmpegStatus.h"

#include <cstring>
#include <utility>

namespace {

constexpr int kIoBufferSize = 1 << 16;

int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

}  // namespace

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
        return probed == AVERROR_INVALIDDATA || probed == AVERROR_EOF ? kAudioFileErr_NotAudio : probed;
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
        return DataStatus(opened);  // avformat_open_input has freed the context
    }
    demuxer->format.reset(format);

    if (const int found = avformat_find_stream_info(format, nullptr); found < 0) {
        return DataStatus(found);
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &demuxer->codec, 0);
    if (index < 0) {
        // No audio stream, or none that FFmpeg can decode.
        return index == AVERROR_STREAM_NOT_FOUND || index == AVERROR_DECODER_NOT_FOUND
                   ? kAudioFileErr_NotAudio
                   : index;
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
