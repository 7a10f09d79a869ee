#include "decode/FfmpegLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdarg>
#include <limits>

namespace {

thread_local LoggedErrors logged;
thread_local std::int64_t earliestDemuxerError = std::numeric_limits<std::int64_t>::max();

// Who logs with this context: a demuxer, a codec context of a stream that is
// not audio (a video decoder, or its parser: the H.264 parser of a capture
// cut mid-stream finds no picture parameters until the next key frame), any
// other part of the libraries, or no context at all (helpers such as the
// ID3v2 tag reader, which skips a malformed frame).
ErrorSource SourceOf(void* context)
{
    if (!context) {
        return ErrorSource::Unattributed;
    }
    const AVClass* type = *static_cast<const AVClass* const*>(context);
    if (type == avformat_get_class()) {
        return ErrorSource::Demuxer;
    }
    if (type == avcodec_get_class() &&
        static_cast<const AVCodecContext*>(context)->codec_type != AVMEDIA_TYPE_AUDIO) {
        return ErrorSource::OtherStream;
    }
    return ErrorSource::Audio;
}

void WatchLog(void* context, int level, const char*, va_list)
{
    if (level > AV_LOG_ERROR) {
        return;
    }
    const ErrorSource source = SourceOf(context);
    ++logged.bySource[static_cast<std::size_t>(source)];
    ++logged.total;
    if (source == ErrorSource::Demuxer) {
        AVIOContext* input = static_cast<const AVFormatContext*>(context)->pb;
        earliestDemuxerError =
            std::min(earliestDemuxerError, input ? std::max<std::int64_t>(avio_tell(input), 0) : 0);
    }
}

}  // namespace

void InstallFfmpegLog()
{
    static const bool installed = (av_log_set_callback(WatchLog), true);
    (void)installed;
}

const LoggedErrors& FfmpegErrorsLogged()
{
    return logged;
}

ErrorCounts ErrorsSince(const LoggedErrors& now, const LoggedErrors& before)
{
    ErrorCounts counts{};
    for (std::size_t i = 0; i < kErrorSources; ++i) {
        counts[i] = now.bySource[i] - before.bySource[i];
    }
    return counts;
}

void FfmpegTallyErrorPositions()
{
    earliestDemuxerError = std::numeric_limits<std::int64_t>::max();
}

std::int64_t FfmpegEarliestDemuxerError()
{
    return earliestDemuxerError;
}
