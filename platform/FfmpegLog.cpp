#include "FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>

namespace {

thread_local std::uint64_t errorsLogged = 0;

void WatchLog(void*, int level, const char*, va_list)
{
    if (level <= AV_LOG_ERROR) {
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
