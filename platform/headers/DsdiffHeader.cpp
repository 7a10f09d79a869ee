/*
 * Walks the chunks of a DSDIFF head, stepping over each by its stated size, and divides the size
 * of the sound data by the channel count met on the way. DsdiffFrames runs the outer walk and
 * hands the body of a PROP chunk to Channels, which walks the chunks nested in it. The count must
 * come before the data, or there is no result.
 */
#include "headers/DsdiffHeader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kChunkHeader = 12;  // an identifier and a 64-bit size

bool Is(std::span<const std::uint8_t> bytes, std::size_t at, const char* id)
{
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, id, 4) == 0;
}

// Checks no bounds: the caller makes sure that at + width lies within bytes.
std::uint64_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

// The channel count of the PROP chunk whose body begins at body and ends at
// end; 0 where it states none.
std::uint64_t Channels(std::span<const std::uint8_t> bytes, std::size_t body, std::size_t end)
{
    if (!Is(bytes, body, "SND ")) {
        return 0;
    }
    for (std::size_t at = body + 4; at + kChunkHeader <= end;) {
        const std::uint64_t size = BigEndian(bytes, at + 4, 8);
        if (Is(bytes, at, "CHNL") && size >= 2 && at + kChunkHeader + 2 <= end) {
            return BigEndian(bytes, at + kChunkHeader, 2);
        }
        if (size > end - at - kChunkHeader) {
            return 0;
        }
        // An odd body is followed by a pad byte that its size leaves out: size 5 advances 12 + 5 +
        // 1 = 18 bytes.
        at += kChunkHeader + static_cast<std::size_t>(size) + (size & 1);
    }
    return 0;
}

}  // namespace

std::optional<std::int64_t> DsdiffFrames(std::span<const std::uint8_t> head)
{
    if (!Is(head, 0, "FRM8") || !Is(head, kChunkHeader, "DSD ")) {
        return std::nullopt;
    }
    std::uint64_t channels = 0;
    for (std::size_t at = kChunkHeader + 4; at + kChunkHeader <= head.size();) {
        const std::uint64_t size = BigEndian(head, at + 4, 8);
        // This size is not held against head, which may end before the audio does.
        if (Is(head, at, "DSD ")) {
            if (channels == 0) {
                return std::nullopt;
            }
            constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            return static_cast<std::int64_t>(std::min(size / channels, kMost));
        }
        const std::size_t body = at + kChunkHeader;
        // Cannot wrap, since the loop condition keeps body within head.
        if (size > head.size() - body) {
            return std::nullopt;
        }
        if (Is(head, at, "PROP")) {
            channels = Channels(head, body, body + static_cast<std::size_t>(size));
        }
        at = body + static_cast<std::size_t>(size) + (size & 1);
    }
    return std::nullopt;
}
