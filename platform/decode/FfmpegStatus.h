// FFmpeg's results as the statuses of the audio file service.
#pragma once

#include "base/AudioFormat.h"

extern "C" {
#include <libavutil/error.h>
}

// The layer's one status for memory that runs out is the libraries' own.
static_assert(kAudioErr_OutOfMemory == AVERROR(ENOMEM));

// A library call's result as a status: its own error code, or 0 where it
// only asks for more input or reports the end.
inline AudioStatus CallStatus(int result)
{
    return result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF ? result : 0;
}

// A failed call on the stream's data: the libraries' "invalid data" is
// damage; anything else (out of memory, an I/O error, a feature FFmpeg
// lacks) keeps its code. 0 for a result that is no failure.
inline AudioStatus DataStatus(int result)
{
    if (result == AVERROR_INVALIDDATA) {
        return kAudioFileErr_DamagedData;
    }
    return result < 0 ? result : 0;
}

// A decoder's result: whatever it rejects is damage, but for running out of
// memory. Some decoders return codes of their own (AC-3's sync and CRC
// errors) where others return "invalid data".
inline AudioStatus DecodeStatus(int result)
{
    if (CallStatus(result) == 0 || result == AVERROR(ENOMEM)) {
        return CallStatus(result);
    }
    return kAudioFileErr_DamagedData;
}
