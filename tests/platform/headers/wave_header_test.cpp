// The data length a WAV or Wave64 header states, and whether its data begins
// silent.

#include "headers/WaveHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes the low count bytes of value, lowest first, whatever the byte order of the machine: 48000
// in four bytes becomes 80 BB 00 00 in hex. The count must be 8 at most, or the shift would reach
// the width of value.
void Put(std::vector<std::uint8_t>& bytes, std::uint64_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Adds the characters alone with no terminating zero, so a chunk name of four letters takes
// exactly four bytes.
void Put(std::vector<std::uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// A format chunk's body: 16-bit stereo PCM at 48 kHz, four bytes a frame.
void PutFormat(std::vector<std::uint8_t>& bytes)
{
    Put(bytes, 1, 2);
    Put(bytes, 2, 2);
    Put(bytes, 48000, 4);
    // Bytes a second, 48000 frames of 4 bytes. The six fields come to 16 bytes, the body size that
    // Riff and Wave64 state for this chunk.
    Put(bytes, 192000, 4);
    Put(bytes, 4, 2);
    Put(bytes, 16, 2);
}

// The header alone, 44 bytes: dataBytes is only stated, and no data follows.
std::vector<std::uint8_t> Riff(std::uint32_t dataBytes)
{
    std::vector<std::uint8_t> bytes;
    Put(bytes, "RIFF");
    // A RIFF size leaves out the first 8 bytes, so the 36 covers the form name (4), the format
    // chunk (8 + 16) and the data chunk's header (8).
    Put(bytes, 36 + std::uint64_t{dataBytes}, 4);
    Put(bytes, "WAVEfmt ");
    Put(bytes, 16, 4);
    PutFormat(bytes);
    Put(bytes, "data");
    Put(bytes, dataBytes, 4);
    return bytes;
}

// The name must be four characters, since the tail brings only the other 12 of a GUID's 16 bytes.
void PutGuid(std::vector<std::uint8_t>& bytes, const char* name)
{
    constexpr std::uint8_t kTail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1,
                                        0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    Put(bytes, name);
    bytes.insert(bytes.end(), kTail, kTail + 12);
}

// Wave64's sizes count each chunk's header of 24 bytes.
std::vector<std::uint8_t> Wave64(std::uint64_t dataChunkBytes)
{
    // Spelled out in full because its last 12 bytes differ from the tail that PutGuid adds.
    constexpr std::uint8_t kRiff[16] = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                        0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
    std::vector<std::uint8_t> bytes(kRiff, kRiff + 16);
    // The first 40 is the file's GUID, this size and the "wave" GUID (16 + 8 + 16), the second the
    // format chunk (24 + 16). The data then starts at 40 + 40 + 24 = 104.
    Put(bytes, 40 + 40 + dataChunkBytes, 8);
    PutGuid(bytes, "wave");
    PutGuid(bytes, "fmt ");
    Put(bytes, 40, 8);
    PutFormat(bytes);
    PutGuid(bytes, "data");
    Put(bytes, dataChunkBytes, 8);
    return bytes;
}

TEST(WaveHeaderTest, TheDataLengthOrNoneStated)
{
    // An expected frames of -1 means that no usable length is stated, while the offset is still
    // found. A part frame is dropped: 4002 bytes at 4 a frame give 1000.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::int64_t offset;
        std::int64_t frames;
    } cases[] = {
        {"RIFF", Riff(4000), 44, 1000},
        {"RIFF, a part frame at the end", Riff(4002), 44, 1000},
        {"RIFF, a size left at 0", Riff(0), 44, -1},
        {"RIFF, a size left at its placeholder", Riff(0xFFFFFFFFu), 44, -1},
        {"Wave64", Wave64(24 + 4000), 104, 1000},
        {"Wave64, no data", Wave64(24), 104, -1},
        {"Wave64, a size short of its header", Wave64(8), 104, -1},
    };
    for (const auto& c : cases) {
        const WaveData data = FindWaveData(c.bytes);
        EXPECT_EQ(data.offset, c.offset) << c.what;
        EXPECT_EQ(data.frames, c.frames) << c.what;
    }
}

// A RIFF file whose data is the bytes given.
std::vector<std::uint8_t> RiffWith(const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> bytes = Riff(static_cast<std::uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// A Wave64 file whose data is the bytes given.
std::vector<std::uint8_t> Wave64With(const std::vector<std::uint8_t>& data)
{
    // The stated size includes the chunk's own header, hence the 24.
    std::vector<std::uint8_t> bytes = Wave64(24 + data.size());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// count bytes of fill, but for the one at index at, which is other.
std::vector<std::uint8_t> Filled(std::size_t count, std::uint8_t fill, std::size_t at, std::uint8_t other)
{
    std::vector<std::uint8_t> data(count, fill);
    // The checked access throws if a row names an index outside its data.
    data.at(at) = other;
    return data;
}

TEST(WaveHeaderTest, DataBeginsSilentOnlyWithAPacketOfZeros)
{
    // The limit is 4096 bytes from the start of the data. A sound at index 4096 lies just past it
    // and one at 4095 just within, and data shorter than the limit is not called silent even if it
    // is all zeros.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool silent;
    } cases[] = {
        {"4096 zeros", RiffWith(std::vector<std::uint8_t>(4096, 0)), true},
        {"4096 zeros, then a sound", RiffWith(Filled(4097, 0, 4096, 1)), true},
        {"4095 zeros, then a sound", RiffWith(Filled(4096, 0, 4095, 1)), false},
        {"a sound first", RiffWith(Filled(4096, 0, 0, 1)), false},
        {"one zero among sounds", RiffWith(Filled(4096, 0x55, 2000, 0)), false},
        {"4095 zeros, all there is", RiffWith(std::vector<std::uint8_t>(4095, 0)), false},
        {"Wave64, 4096 zeros", Wave64With(std::vector<std::uint8_t>(4096, 0)), true},
        {"no data chunk", std::vector<std::uint8_t>(8192, 0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataBeginsSilent(c.bytes), c.silent) << c.what;
    }
}

}  // namespace
