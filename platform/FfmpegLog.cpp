#include "FfmpegLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <cstdarg>

namespace {

thread_local std::uint64_t errorsLogged = 0;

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

void WatchLog(void* context, int level, const char*, va_list)
{
    if (level <= AV_LOG_ERROR && ConcernsAudio(context)) {
        ++errorsLogged;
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
