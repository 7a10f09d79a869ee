/*
 * Finds where the samples begin in a RIFF-family or Wave64 header held in memory, and how many
 * frames the header states. FindWaveData picks a chunk walker by the leading magic bytes. The
 * walker carries the block align from the format chunk to the data chunk, where it stops, so their
 * order matters. DataBeginsSilent then tests the bytes at the offset found.
 */
#include "headers/WaveHeader.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint64_t Read(const std::uint8_t* p, int bytes, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // The bytes 01 02 give 258 when big-endian and 513 when little-endian.
        const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        value |= std::uint64_t{p[i]} << shift;
    }
    return value;
}

WaveData Data(std::size_t offset, std::uint64_t dataBytes, std::uint64_t blockAlign)
{
    WaveData data;
    data.offset = static_cast<std::int64_t>(offset);
    // Guards the division and leaves frames at -1, unknown rather than zero. A partial last frame
    // is dropped: 1003 bytes at 4 per frame give 250.
    if (blockAlign != 0 && dataBytes != 0) {
        data.frames = static_cast<std::int64_t>(dataBytes / blockAlign);
    }
    return data;
}

// RIFF and its kin: four-character chunk ids, 32-bit sizes, even offsets.
WaveData RiffData(const std::uint8_t* bytes, std::size_t size)
{
    const bool bigEndian = std::memcmp(bytes, "RIFX", 4) == 0;
    const bool sizesIn64 = std::memcmp(bytes, "RF64", 4) == 0 || std::memcmp(bytes, "BW64", 4) == 0;
    std::uint64_t blockAlign = 0;
    std::uint64_t dataBytes64 = 0;
    for (std::size_t at = 12; at + 8 <= size;) {
        const std::uint8_t* chunk = bytes + at;
        const std::uint64_t chunkSize = Read(chunk + 4, 4, bigEndian);
        if (std::memcmp(chunk, "ds64", 4) == 0 && at + 8 + 16 <= size) {
            dataBytes64 = Read(chunk + 16, 8, false);
        } else if (std::memcmp(chunk, "fmt ", 4) == 0 && at + 8 + 14 <= size) {
            // Block align lies 12 bytes into the payload, after the 8-byte chunk header.
            blockAlign = Read(chunk + 20, 2, bigEndian);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Without an earlier ds64 chunk dataBytes64 is still 0, so the length stays unknown.
            if (sizesIn64 && chunkSize == 0xFFFFFFFFu) {
                return Data(at + 8, dataBytes64, blockAlign);
            }
            return Data(at + 8, chunkSize == 0xFFFFFFFFu ? 0 : chunkSize, blockAlign);
        }
        // Tested only after the data chunk, whose samples may well run past the bytes at hand.
        if (chunkSize > size - at) {
            return {};
        }
        // Odd sizes are followed by a pad byte: a size of 5 advances by 14.
        at += 8 + chunkSize + (chunkSize & 1);
    }
    return {};
}

// Wave64: 16-byte GUIDs, 64-bit sizes that count the chunk's own header,
// offsets aligned to 8 bytes.
constexpr std::uint8_t kGuidTail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1,
                                        0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
constexpr std::uint8_t kRiffGuid[16] = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                        0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};

bool IsWave64Chunk(const std::uint8_t* guid, const char (&name)[5])
{
    return std::memcmp(guid, name, 4) == 0 && std::memcmp(guid + 4, kGuidTail, 12) == 0;
}

WaveData Wave64Data(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 40 || !IsWave64Chunk(bytes + 24, "wave")) {
        return {};
    }
    std::uint64_t blockAlign = 0;
    for (std::size_t at = 40; at + 24 <= size;) {
        const std::uint8_t* chunk = bytes + at;
        const std::uint64_t chunkSize = Read(chunk + 16, 8, false);
        if (IsWave64Chunk(chunk, "data")) {
            // A size of 1024 leaves 1000 bytes of samples.
            return Data(at + 24, chunkSize >= 24 ? chunkSize - 24 : 0, blockAlign);
        }
        if (IsWave64Chunk(chunk, "fmt ") && at + 24 + 14 <= size) {
            blockAlign = Read(chunk + 36, 2, false);
        }
        // A size of 0 would never advance the loop.
        if (chunkSize < 24 || chunkSize > size - at) {
            return {};
        }
        // Rounds up to a multiple of 8: 26 becomes 32.
        at += (chunkSize + 7) & ~std::uint64_t{7};
    }
    return {};
}

}  // namespace

WaveData FindWaveData(std::span<const std::uint8_t> head)
{
    const std::uint8_t* bytes = head.data();
    const std::size_t size = head.size();
    if (size >= 12 && std::memcmp(bytes + 8, "WAVE", 4) == 0 &&
        (std::memcmp(bytes, "RIFF", 4) == 0 || std::memcmp(bytes, "RIFX", 4) == 0 ||
         std::memcmp(bytes, "RF64", 4) == 0 || std::memcmp(bytes, "BW64", 4) == 0)) {
        return RiffData(bytes, size);
    }
    if (size >= 16 && std::memcmp(bytes, kRiffGuid, 16) == 0) {
        return Wave64Data(bytes, size);
    }
    return {};
}

bool DataBeginsSilent(std::span<const std::uint8_t> head)
{
    constexpr std::size_t kPacketBytes = 4096;
    const WaveData data = FindWaveData(head);
    // The offset never exceeds the head's size, as the walkers need the whole chunk header within
    // it, so the subtraction cannot wrap once -1 is ruled out.
    if (data.offset < 0 || head.size() - static_cast<std::size_t>(data.offset) < kPacketBytes) {
        return false;
    }
    const auto packet = head.subspan(static_cast<std::size_t>(data.offset), kPacketBytes);
    return std::all_of(packet.begin(), packet.end(), [](std::uint8_t byte) { return byte == 0; });
}
