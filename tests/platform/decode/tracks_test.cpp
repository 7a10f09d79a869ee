// What a file's tags say of its tracks: a track's name, and where its start
// timecode and the rate it counts at come from.

#include "decode/FfmpegTracks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds tag texts to TrackTitle and ChooseTimecode and compares what they make of them, a null
// pointer standing for an absent tag. TrackTitle returns the name, while ChooseTimecode writes a
// timecode and its rate through two pointers. The two go together: where no usable label or rate
// is found, an empty text and a default FrameRate are expected.
TEST(TracksTest, ATrackIsNamedByItsTitleOrItsHandler)
{
    // An empty title gives way to the handler just as an absent one does. The stock handler names
    // listed count as no name, yet the word Handler alone rules nothing out: "Handler of mine" is
    // kept.
    const struct {
        const char* title;
        const char* handler;
        const char* name;
    } cases[] = {
        {"Stereo L", nullptr, "Stereo L"},
        {nullptr, "Stereo L", "Stereo L"},
        {"M&E", "Stereo L", "M&E"},
        {"", "Dialogue", "Dialogue"},
        {nullptr, "SoundHandler", ""},
        {nullptr, "Core Media Audio", ""},
        {nullptr, "GPAC ISO Audio Handler", ""},
        {nullptr, "L-SMASH Audio Handler", ""},
        {nullptr, "Handler of mine", "Handler of mine"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrackTitle(c.title, c.handler), c.name)
            << (c.title ? c.title : "(no title)") << " / " << (c.handler ? c.handler : "(no handler)");
    }
}

TEST(TracksTest, TheStartTimecodeAndItsRate)
{
    constexpr FrameRate k25{25, 1};
    constexpr FrameRate k2997{30000, 1001};
    // The format's timecode goes before the data track's, and that before the video track's. The
    // data track's counts at its own rate, the other two at the video's. At 25 frames a second the
    // frames run from 0 to 24, so 10:00:00:25 is refused, and 1:00:00:00 comes out with two-digit
    // hours.
    const struct {
        const char* what;
        TimecodeSource source;
        const char* timecode;
        FrameRate rate;
    } cases[] = {
        {"MXF: the format's, at the video's rate",
         {"10:00:00:00", nullptr, {}, nullptr, k25},
         "10:00:00:00",
         k25},
        {"MOV: the tmcd track's, at the video's rate",
         {nullptr, "10:00:00:00", {25, 1}, "10:00:00:00", k25},
         "10:00:00:00",
         k25},
        {"drop frame", {"10:00:00;00", nullptr, {}, nullptr, k2997}, "10:00:00;00", k2997},
        {"the format's first", {"01:00:00:00", "02:00:00:00", k25, "03:00:00:00", k25}, "01:00:00:00", k25},
        {"a data track's at its own rate",
         {nullptr, "10:00:00:00", k2997, nullptr, {}},
         "10:00:00:00",
         k2997},
        {"a video track's", {nullptr, nullptr, {}, "09:59:50:00", k25}, "09:59:50:00", k25},
        {"no rate", {"10:00:00:00", nullptr, {}, nullptr, {}}, "", {}},
        {"no tag", {nullptr, nullptr, {}, nullptr, k25}, "", {}},
        {"frames the rate does not count", {"10:00:00:25", nullptr, {}, nullptr, k25}, "", {}},
        {"no label", {"sometime", nullptr, {}, nullptr, k25}, "", {}},
        {"written in one digit", {"1:00:00:00", nullptr, {}, nullptr, k25}, "01:00:00:00", k25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects these starting values, so an output left unwritten fails the comparison,
        // also where nothing is chosen.
        std::string timecode = "left";
        FrameRate rate{1, 1};
        ChooseTimecode(c.source, &timecode, &rate);
        EXPECT_EQ(timecode, c.timecode);
        EXPECT_EQ(rate.num, c.rate.num);
        EXPECT_EQ(rate.den, c.rate.den);
    }
}

}  // namespace
