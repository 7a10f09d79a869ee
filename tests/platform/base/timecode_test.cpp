#include "base/Timecode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr FrameRate k25{25, 1};
constexpr FrameRate k2997{30000, 1001};
constexpr FrameRate k5994{60000, 1001};
constexpr FrameRate k30{30, 1};
constexpr FrameRate k24{24, 1};
constexpr FrameRate k23976{24000, 1001};

TEST(TimecodeTest, ParsesLabelsAndRefusesTheRest)
{
    const struct {
        const char* text;
        std::optional<std::string> parsed;  // as written back; none where refused
    } cases[] = {
        {"10:00:00:00", "10:00:00:00"}, {"10:00:00;00", "10:00:00;00"},   {"1:02:03:04", "01:02:03:04"},
        {"23:59:59:29", "23:59:59:29"}, {"00:00:00:119", "00:00:00:119"}, {"24:00:00:00", std::nullopt},
        {"10:60:00:00", std::nullopt},  {"10:00:60:00", std::nullopt},    {"10:00:00", std::nullopt},
        {"10:00:00:0", std::nullopt},   {"10:00:00:0000", std::nullopt},  {"10:0:00:00", std::nullopt},
        {"100:00:00:00", std::nullopt}, {"10:00:00.00", std::nullopt},    {"10;00:00:00", std::nullopt},
        {"10:00:00:00 ", std::nullopt}, {"-1:00:00:00", std::nullopt},    {"", std::nullopt},
        {"10:00:00:+1", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Timecode> timecode = ParseTimecode(c.text);
        ASSERT_EQ(timecode.has_value(), c.parsed.has_value()) << c.text;
        if (timecode) {
            EXPECT_EQ(TimecodeText(*timecode), *c.parsed) << c.text;
        }
    }
}

TEST(TimecodeTest, RatesThatCountInDropFrame)
{
    EXPECT_TRUE(CountsDropFrame(k2997));
    EXPECT_TRUE(CountsDropFrame(k5994));
    EXPECT_TRUE(CountsDropFrame({60000, 2002}));
    EXPECT_FALSE(CountsDropFrame(k30));
    EXPECT_FALSE(CountsDropFrame(k25));
    EXPECT_FALSE(CountsDropFrame(k23976));
    EXPECT_FALSE(CountsDropFrame({0, 1}));
    EXPECT_EQ(NominalFrames(k2997), 30);
    EXPECT_EQ(NominalFrames(k5994), 60);
    EXPECT_EQ(NominalFrames(k23976), 24);
    EXPECT_EQ(NominalFrames({0, 1}), 0);
    EXPECT_EQ(NominalFrames({25, 0}), 0);
}

// Each label's frame number, and the label of that number written back.
TEST(TimecodeTest, LabelsAndFrameNumbers)
{
    const struct {
        const char* label;
        FrameRate rate;
        std::optional<std::int64_t> frame;
    } cases[] = {
        {"00:00:00:00", k25, 0},
        {"00:00:01:00", k25, 25},
        {"10:00:00:00", k25, 900000},
        {"10:00:50:00", k25, 901250},
        {"00:00:00:24", k25, 24},
        {"00:00:00:25", k25, std::nullopt},
        {"23:59:59:24", k25, 2159999},
        {"00:00:59:23", k24, 1439},
        {"00:00:59:23", k23976, 1439},
        // Non-drop at 29.97: every label, 30 a second.
        {"00:01:00:00", k2997, 1800},
        {"10:00:00:00", k2997, 1080000},
        // Drop frame: the first two labels of every minute but the tenth are
        // skipped.
        {"00:00:59;29", k2997, 1799},
        {"00:01:00;00", k2997, std::nullopt},
        {"00:01:00;01", k2997, std::nullopt},
        {"00:01:00;02", k2997, 1800},
        {"00:02:00;02", k2997, 3598},
        {"00:09:59;29", k2997, 17981},
        {"00:10:00;00", k2997, 17982},
        {"00:10:00;01", k2997, 17983},
        {"00:11:00;02", k2997, 17982 + 1800},
        {"01:00:00;00", k2997, 107892},
        {"10:00:00;00", k2997, 1078920},
        {"10:00:50;00", k2997, 1078920 + 1500},
        // 59.94 skips four.
        {"00:01:00;03", k5994, std::nullopt},
        {"00:01:00;04", k5994, 3600},
        {"00:10:00;00", k5994, 35964},
        // A drop-frame label at a rate that does not drop counts every frame.
        {"00:01:00;00", k25, 1500},
        {"00:01:00;00", k30, 1800},
        {"00:00:00:00", {0, 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.label << " at " << c.rate.num << "/" << c.rate.den);
        const std::optional<Timecode> timecode = ParseTimecode(c.label);
        ASSERT_TRUE(timecode);
        const std::optional<std::int64_t> frame = TimecodeFrame(*timecode, c.rate);
        ASSERT_EQ(frame, c.frame);
        if (frame) {
            const Timecode back = TimecodeOfFrame(*frame, c.rate, timecode->dropFrame);
            std::string expected = c.label;
            if (!CountsDropFrame(c.rate)) {
                expected[8] = ':';
            }
            EXPECT_EQ(TimecodeText(back), expected);
        }
    }
}

// Every frame of the first hours at 29.97 drop frame, and around a day's
// end: each label comes once, in order, and reads back as its number.
TEST(TimecodeTest, DropFrameLabelsRoundTrip)
{
    for (std::int64_t frame = 0; frame < 2 * 107892 + 100; ++frame) {
        const Timecode timecode = TimecodeOfFrame(frame, k2997, true);
        ASSERT_EQ(TimecodeFrame(timecode, k2997), frame) << TimecodeText(timecode);
    }
    EXPECT_EQ(FramesPerDay(k2997, true), 24 * 107892);
    EXPECT_EQ(FramesPerDay(k2997, false), 24 * 108000);
    EXPECT_EQ(FramesPerDay(k25, true), 24 * 90000);
    EXPECT_EQ(TimecodeText(TimecodeOfFrame(FramesPerDay(k2997, true) - 1, k2997, true)), "23:59:59;29");
    EXPECT_EQ(TimecodeText(TimecodeOfFrame(FramesPerDay(k2997, true), k2997, true)), "00:00:00;00");
    EXPECT_EQ(TimecodeText(TimecodeOfFrame(-1, k25, false)), "23:59:59:24");
    EXPECT_EQ(TimecodeText(TimecodeOfFrame(2160000 + 25, k25, false)), "00:00:01:00");
}

}  // namespace
