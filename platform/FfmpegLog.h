// FFmpeg's log, silenced and watched. Nothing the libraries log reaches the
// terminal; errors they log about the data are counted, so that a decoder
// that conceals damaged data instead of failing can still be caught.
#pragma once

#include <cstdint>

// Routes FFmpeg's log here. Safe to call more than once.
void InstallFfmpegLog();

// How many errors the libraries' demuxers, audio decoders and resamplers
// have logged on this thread so far.
std::uint64_t FfmpegErrorsLogged();
