/*
 * Rejects a malformed header field by field, then adds the header and any footer to the size it
 * states.
 */
#include "headers/Id3v2Header.h"

#include <cstddef>

std::int64_t Id3v2TagLength(std::span<const std::uint8_t> data)
{
    constexpr std::size_t kHeaderBytes = 10;
    if (data.size() < kHeaderBytes || data[0] != 'I' || data[1] != 'D' || data[2] != '3' || data[3] < 2 ||
        data[3] > 4 || data[4] == 0xFF || (data[5] & 0x0F) != 0) {
        return 0;
    }
    std::int64_t length = 0;
    for (std::size_t i = 6; i < kHeaderBytes; ++i) {
        if (data[i] & 0x80) {
            return 0;
        }
        // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so 267 with the header.
        length = length << 7 | data[i];
    }
    const bool footer = (data[5] & 0x10) != 0;
    return length + static_cast<std::int64_t>(footer ? 2 * kHeaderBytes : kHeaderBytes);
}
