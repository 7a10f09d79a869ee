// FFmpeg's log, silenced and watched. Nothing the libraries log reaches the
// terminal; the errors they log are counted by who logged them, so that a
// decoder that conceals damaged data instead of failing can still be caught
// (DamageJudge decides which of them are damage).
#pragma once

#include "judge/DamageJudge.h"

#include <cstdint>

// Routes FFmpeg's log here. Safe to call more than once.
void InstallFfmpegLog();

// The errors the libraries have logged on this thread so far, by who logged
// them, and in all. Counted by thread, because several files are read at
// once on threads of their own, and that is right because everything that
// reads one file logs on the thread that reads it: its demuxer, its
// parser and resampler, and its decoder, which is opened with one thread
// (FfmpegStreamDecoder.cpp; the decoders the demuxer opens to probe a stream are
// opened with one by the libraries themselves).
struct LoggedErrors {
    ErrorCounts bySource{};
    std::uint64_t total = 0;
};
const LoggedErrors& FfmpegErrorsLogged();

// The errors logged between before and now, by who logged them.
ErrorCounts ErrorsSince(const LoggedErrors& now, const LoggedErrors& before);

// Starts a tally of how far demuxers had read their input when they logged
// an error on this thread (FfmpegEarliestDemuxerError).
void FfmpegTallyErrorPositions();

// Of the errors demuxers logged since the tally started, the least position
// in their input they had read to (0 where a demuxer has no input);
// INT64_MAX when none has been logged.
std::int64_t FfmpegEarliestDemuxerError();
