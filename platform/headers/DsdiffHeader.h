// The length a DSDIFF header states for its audio, read from the file's first
// bytes. FFmpeg takes no length from it where it cannot seek (a pipe): the
// header still tells a file cut right after it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The frames of one byte per channel (eight DSD samples each, as FFmpeg
// decodes them) that the uncompressed "DSD " chunk of a DSDIFF file holds,
// from its first bytes; none where they hold no such chunk after the
// channel count, or the audio is compressed (DST).
std::optional<std::int64_t> DsdiffFrames(std::span<const std::uint8_t> head);
