// Which audio stream of several is measured.

#include "decode/StreamChoice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A stream by its traits: 'a' audio that decodes, 'x' one that does not (or
// no audio), then 'd' when flagged default, 'p' when its packets came while
// the streams were probed, and its channel count.
StreamTraits Stream(const std::string& traits, int channels)
{
    return {traits[0] == 'a', traits.find('d') != std::string::npos, traits.find('p') != std::string::npos,
            channels};
}

TEST(StreamChoiceTest, DefaultThenMostChannelsThenFirstAmongThoseWithPackets)
{
    const struct {
        const char* what;
        std::vector<StreamTraits> streams;
        int chosen;
    } cases[] = {
        {"none", {}, -1},
        {"none decodes", {Stream("xdp", 2), Stream("xp", 6)}, -1},
        {"the only one", {Stream("ap", 1)}, 0},
        {"most channels", {Stream("ap", 2), Stream("ap", 6), Stream("ap", 4)}, 1},
        {"the first of as many", {Stream("ap", 2), Stream("ap", 2)}, 0},
        {"default over channels", {Stream("ap", 6), Stream("adp", 2)}, 1},
        {"default over channels, first", {Stream("adp", 1), Stream("ap", 8)}, 0},
        {"the first of two default", {Stream("adp", 2), Stream("adp", 2)}, 0},
        {"most channels of two default", {Stream("adp", 2), Stream("adp", 6)}, 1},
        {"one that does not decode is passed over", {Stream("xdp", 8), Stream("ap", 2)}, 1},
        // A stream whose packets begin late (the default one delayed 30 s)
        // gives way to one whose packets begin at once.
        {"packets over default", {Stream("ad", 6), Stream("ap", 2)}, 1},
        {"packets over default, first", {Stream("ap", 1), Stream("ad", 2)}, 0},
        {"packets over channels", {Stream("a", 8), Stream("ap", 1)}, 1},
        {"default among those without packets", {Stream("a", 6), Stream("ad", 2)}, 1},
        {"channels among those without packets", {Stream("a", 2), Stream("a", 6)}, 1},
        {"without packets is still measured", {Stream("xp", 2), Stream("a", 2)}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseStream(c.streams), c.chosen) << c.what;
    }
}

}  // namespace
