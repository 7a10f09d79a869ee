// What the report's model words of a file by itself.

#include "model/ChannelNote.h"

#include <gtest/gtest.h>

namespace {

// What is said of channels that weigh nothing because the file names no
// positions: past the order taken, in runs; nothing for one or two
// channels, or where positions are named.
TEST(ChannelNote, SaysWhichChannelsAreNotCountedAndTheOrderTaken)
{
    struct Case {
        std::uint32_t channels;
        bool named;
        const char* order;
        std::vector<std::uint32_t> uncounted;
        const char* note;
    };
    const Case cases[] = {
        {12,
         false,
         "L R C LFE Ls Rs",
         {4, 7, 8, 9, 10, 11, 12},
         "channels 7-12 not counted: the file names no positions (taken as L R C LFE Ls Rs)"},
        {7,
         false,
         "L R C LFE Ls Rs",
         {4, 7},
         "channel 7 not counted: the file names no positions (taken as L R C LFE Ls Rs)"},
        {9,
         false,
         "L R C LFE Ls Rs",
         {4, 7, 9},
         "channels 7, 9 not counted: the file names no positions (taken as L R C LFE Ls Rs)"},
        {6, false, "L R C LFE Ls Rs", {4}, "the file names no positions: taken as L R C LFE Ls Rs"},
        {5, false, "L R C Ls Rs", {}, "the file names no positions: taken as L R C Ls Rs"},
        {4, false, "L R C LFE", {4}, "the file names no positions: taken as L R C LFE"},
        {3, false, "L R C", {}, "the file names no positions: taken as L R C"},
        {2, false, "L R", {}, ""},
        {1, false, "L", {}, ""},
        {8, true, "", {4}, ""},
    };
    for (const Case& c : cases) {
        FileFormat format;
        format.channels = c.channels;
        format.positionsNamed = c.named;
        format.assumedOrder = c.order;
        format.uncountedChannels = c.uncounted;
        EXPECT_EQ(ChannelNote(format), c.note) << c.channels;
    }
    EXPECT_EQ(ChannelRuns({}), "");
    EXPECT_EQ(ChannelRuns({3}), "3");
    EXPECT_EQ(ChannelRuns({4, 7, 8, 9, 11, 12}), "4, 7-9, 11-12");
}

}  // namespace
