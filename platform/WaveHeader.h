// The length a WAV or Wave64 header states for its data, read from the
// file's first bytes. FFmpeg takes no length from such a header where the
// data would run past the end of the file, or where the file's size is not
// known (a pipe): the header still tells a file cut right after it, and the
// length of a stream read through a pipe.
#pragma once

#include <cstddef>
#include <cstdint>

// The frames of block-align bytes that the data chunk holds, from the first
// size bytes of a RIFF, RIFX, RF64, BW64 or Wave64 file; -1 where they hold
// no such statement (not such a file, no format or data chunk among them, a
// data size left at 0 or at its placeholder).
std::int64_t WaveDataFrames(const std::uint8_t* bytes, std::size_t size);
