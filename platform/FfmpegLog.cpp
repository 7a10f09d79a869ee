#include "FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>

namespace {

thread_local std::uint64_t errorsLogged = 0;

// Only errors of a demuxer, decoder or resampler count: they log with their
// context. Errors without one come from helpers such as the ID3v2 tag
// reader, which skips a malformed frame and says nothing of the audio.
void WatchLog(void* context, int level, const char*, va_list)
{
    if (context && level <= AV_LOG_ERROR) {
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
