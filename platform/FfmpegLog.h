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

// Starts a tally of where in their input the errors logged on this thread
// from now on lie (FfmpegEarliestError).
void FfmpegTallyErrorPositions();

// Of the errors tallied, the least position a demuxer had read its input to
// when it logged one: 0 for an error of a decoder or resampler, which has no
// position; INT64_MAX when none has been logged.
std::int64_t FfmpegEarliestError();
