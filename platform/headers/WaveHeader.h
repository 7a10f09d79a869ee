// The length a WAV or Wave64 header states for its data, and whether the
// data begins silent, read from the file's first bytes. FFmpeg takes no
// length from such a header where the data would run past the end of the
// file, or where the file's size is not known (a pipe): the header still
// tells a file cut right after it, and the length of a stream read through a
// pipe.
#pragma once

#include <cstdint>
#include <span>

struct WaveData {
    std::int64_t offset = -1;  // where the data begins, in bytes
    std::int64_t frames = -1;  // how many frames of block-align bytes it holds
};

// The data chunk of a RIFF, RIFX, RF64, BW64 or Wave64 file, from its first
// bytes, head. offset is -1 where they hold no data chunk; frames is -1 where
// they state no length (no format chunk before the data, a data size left at
// 0 or at its placeholder).
WaveData FindWaveData(std::span<const std::uint8_t> head);

// True where the data of the chunk FindWaveData finds in head begins with a
// packet of digital silence: 4096 bytes, every one 0. False where it holds no
// data chunk, or fewer than 4096 bytes of its data.
bool DataBeginsSilent(std::span<const std::uint8_t> head);
