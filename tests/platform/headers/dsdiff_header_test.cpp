// The frames a DSDIFF file's uncompressed audio chunk holds, from the file's
// first bytes.

#include "headers/DsdiffHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Joined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A DSDIFF file's first bytes: its form, a PROP chunk of the channel count
// given (none where 0), and an audio chunk of the given kind and size.
Bytes Dsdiff(std::uint16_t channels, const char* audio, std::uint64_t size)
{
    auto chunk = [](const char* id, const Bytes& body) {
        Bytes out(id, id + 4);
        for (int shift = 56; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(body.size()) >> shift));
        }
        return Joined(out, body);
    };
    Bytes sound{'S', 'N', 'D', ' '};
    sound = Joined(sound, chunk("FS  ", {0, 0x2B, 0x11, 0}));
    if (channels > 0) {
        sound = Joined(sound, chunk("CHNL", {0, static_cast<std::uint8_t>(channels), 'S', 'L', 'F', 'T', 'S',
                                             'R', 'G', 'T'}));
    }
    Bytes form{'F', 'R', 'M', '8', 0, 0, 0, 0, 0, 0, 0, 0, 'D', 'S', 'D', ' '};
    form = Joined(form, chunk("FVER", {1, 5, 0, 0}));
    form = Joined(form, chunk("PROP", sound));
    Bytes head(audio, audio + 4);
    for (int shift = 56; shift >= 0; shift -= 8) {
        head.push_back(static_cast<std::uint8_t>(size >> shift));
    }
    return Joined(form, head);
}

TEST(DsdiffHeader, FramesOfTheDsdChunk)
{
    EXPECT_EQ(DsdiffFrames(Dsdiff(2, "DSD ", 14112)), 7056);
    EXPECT_EQ(DsdiffFrames(Dsdiff(1, "DSD ", 0)), 0);
    EXPECT_EQ(DsdiffFrames(Dsdiff(2, "DST ", 14112)), std::nullopt);
    EXPECT_EQ(DsdiffFrames(Dsdiff(0, "DSD ", 14112)), std::nullopt);
    Bytes aiff = Dsdiff(2, "DSD ", 14112);
    aiff[3] = 'M';
    EXPECT_EQ(DsdiffFrames(aiff), std::nullopt);
    const Bytes cut = Dsdiff(2, "DSD ", 14112);
    EXPECT_EQ(DsdiffFrames({cut.data(), cut.size() - 12}), std::nullopt);
}

}  // namespace
