#include "FfmpegLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdarg>
#include <limits>

namespace {

thread_local std::uint64_t errorsLogged = 0;
thread_local std::int64_t earliestError = std::numeric_limits<std::int64_t>::max();

// Only errors of a demuxer, an audio decoder or parser, or a resampler
// count: they log with their context. Errors without one come from helpers
// such as the ID3v2 tag reader, which skips a malformed frame and says
// nothing of the audio. A video or subtitle decoder, or its parser, logs
// about a stream that is not measured: the H.264 parser of a capture cut
// mid-stream finds no picture parameters until the next key frame.
bool ConcernsAudio(void* context)
{
    if (!context) {
        return false;
    }
    const AVClass* type = *static_cast<const AVClass* const*>(context);
    return type != avcodec_get_class() ||
           static_cast<const AVCodecContext*>(context)->codec_type == AVMEDIA_TYPE_AUDIO;
}

// How far a demuxer that logs has read its input; 0 for anything else.
std::int64_t PositionOf(void* context)
{
    if (*static_cast<const AVClass* const*>(context) != avformat_get_class()) {
        return 0;
    }
    AVIOContext* input = static_cast<const AVFormatContext*>(context)->pb;
    return input ? std::max<std::int64_t>(avio_tell(input), 0) : 0;
}

void WatchLog(void* context, int level, const char*, va_list)
{
    if (level <= AV_LOG_ERROR && ConcernsAudio(context)) {
        ++errorsLogged;
        earliestError = std::min(earliestError, PositionOf(context));
    }
}

}  // namespace

void InstallFfmpegLog()
{
    static const bool installed = (av_log_set_callback(WatchLog), true);
    (void)installed;
}

std::uint64_t FfmpegErrorsLogged()
{
    return errorsLogged;
}

void FfmpegTallyErrorPositions()
{
    earliestError = std::numeric_limits<std::int64_t>::max();
}

std::int64_t FfmpegEarliestError()
{
    return earliestError;
}
