// The values of --programme, --start and --end as the user writes them,
// and the options as the command line takes them.

#include "ParsedOptions.h"
#include "command/Options.h"
#include "command/ProgrammeOption.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Layouts as FFmpeg names them, the few the cases use.
bool Layouts(const std::string& name, std::vector<ChannelPosition>* positions, std::string* canonical)
{
    using P = ChannelPosition;
    if (name == "stereo") {
        *positions = {P::FrontLeft, P::FrontRight};
    } else if (name == "5.1") {
        *positions = {P::FrontLeft,    P::FrontRight, P::FrontCenter,
                      P::LowFrequency, P::BackLeft,   P::BackRight};
    } else {
        return false;
    }
    *canonical = name;
    return true;
}

// A pick as "track" or "track:first-last".
std::string Written(const TrackPick& pick)
{
    return pick.whole() ? std::to_string(pick.track)
                        : std::to_string(pick.track) + ":" + std::to_string(pick.firstChannel) + "-" +
                              std::to_string(pick.lastChannel);
}

TEST(ProgrammeOptionTest, LabelTracksAndLayout)
{
    const struct {
        const char* text;
        const char* label;
        std::vector<std::string> picks;  // none where refused
        const char* layout;
    } cases[] = {
        {"stereo=1,2", "stereo", {"1", "2"}, ""},
        {"5.1=3-8@5.1", "5.1", {"3", "4", "5", "6", "7", "8"}, "5.1"},
        {"s=1:1-2", "s", {"1:1-2"}, ""},
        {"c=1:3-8@5.1", "c", {"1:3-8"}, "5.1"},
        {"c=1:3", "c", {"1:3-3"}, ""},
        {"mixed=2,1:3-4,5-6", "mixed", {"2", "1:3-4", "5", "6"}, ""},
        {"one=7", "one", {"7"}, ""},
        {"r=5-5", "r", {"5"}, ""},
        {"c=2:4-4", "c", {"2:4-4"}, ""},
        {"same=1,1", "same", {"1", "1"}, ""},
        {"M&E=9,10@stereo", "M&E", {"9", "10"}, "stereo"},
        {"a@b=1,2@stereo", "a@b", {"1", "2"}, "stereo"},
        {"x=y=1", "x", {}, ""},
        {"stereo", "", {}, ""},
        {"=1,2", "", {}, ""},
        {"p=", "", {}, ""},
        {"p=0", "", {}, ""},
        {"p=1:0", "", {}, ""},
        {"p=3-1", "", {}, ""},
        {"p=1:4-2", "", {}, ""},
        {"p=1,,2", "", {}, ""},
        {"p=1,", "", {}, ""},
        {",1", "", {}, ""},
        {"p=1:", "", {}, ""},
        {"p=:1", "", {}, ""},
        {"p=1:2-", "", {}, ""},
        {"p=1-2:1", "", {}, ""},
        {"p=1:1:2", "", {}, ""},
        {"p=a", "", {}, ""},
        {"p=+1", "", {}, ""},
        {"p= 1", "", {}, ""},
        {"p=65536", "", {}, ""},
        {"p=65535", "p", {"65535"}, ""},
        {"p=1@", "", {}, ""},
        {"p=1@5.2", "", {}, ""},
        {"p=1,2@stereo@stereo", "", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ProgrammeRequest request;
        std::string error;
        const bool parsed = ParseProgramme(c.text, Layouts, &request, &error);
        ASSERT_EQ(parsed, !c.picks.empty()) << error;
        if (!parsed) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(request.label, c.label);
        std::vector<std::string> picks;
        for (const TrackPick& pick : request.picks) {
            picks.push_back(Written(pick));
        }
        EXPECT_EQ(picks, c.picks);
        EXPECT_EQ(request.layout, c.layout);
        EXPECT_EQ(request.positions.size(), request.layout.empty() ? 0u : request.layout == "5.1" ? 6u : 2u);
    }
}

TEST(ProgrammeOptionTest, TimesInEveryForm)
{
    const struct {
        const char* text;
        std::optional<double> seconds;  // none where refused
        const char* timecode;           // where it is one
    } cases[] = {
        {"50", 50.0, ""},
        {"50.5", 50.5, ""},
        {"0", 0.0, ""},
        {"7200", 7200.0, ""},
        {"0.25", 0.25, ""},
        {"01:30", 90.0, ""},
        {"1:30.5", 90.5, ""},
        {"90:00", 5400.0, ""},
        {"00:59.9", 59.9, ""},
        {"01:02:03", 3723.0, ""},
        {"1:02:03.25", 3723.25, ""},
        {"10:00:50:00", std::nullopt, "10:00:50:00"},
        {"10:00:50;00", std::nullopt, "10:00:50;00"},
        {"", std::nullopt, nullptr},
        {"abc", std::nullopt, nullptr},
        {"-5", std::nullopt, nullptr},
        {"+5", std::nullopt, nullptr},
        {"5.", 5.0, ""},
        {".5", std::nullopt, nullptr},
        {"5..0", std::nullopt, nullptr},
        {"1e3", std::nullopt, nullptr},
        {"inf", std::nullopt, nullptr},
        {"nan", std::nullopt, nullptr},
        {"01:60", std::nullopt, nullptr},
        {"1:5", std::nullopt, nullptr},
        {"001:05", std::nullopt, nullptr},
        {"01:61:00", std::nullopt, nullptr},
        {"01:60:00", std::nullopt, nullptr},
        {"01:59:59.9", 7199.9, ""},
        {"00:59.99", 59.99, ""},
        {"01:1:00", std::nullopt, nullptr},
        {"1:2:3:4:5", std::nullopt, nullptr},
        {"10:00:00:0", std::nullopt, nullptr},
        {"25:00:00:00", std::nullopt, nullptr},
        {":30", std::nullopt, nullptr},
        {"01:", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TimePoint point;
        const bool parsed = ParseTime(c.text, &point);
        ASSERT_EQ(parsed, c.timecode != nullptr);
        if (!parsed) {
            continue;
        }
        EXPECT_EQ(point.text, c.text);
        if (c.seconds) {
            EXPECT_FALSE(point.timecode);
            EXPECT_DOUBLE_EQ(point.seconds, *c.seconds);
        } else {
            ASSERT_TRUE(point.timecode);
            EXPECT_EQ(TimecodeText(*point.timecode), c.timecode);
        }
    }
}

// Each --programme takes one value, in the order given, with the layout
// FFmpeg gives; the files follow.
TEST(ProgrammeOptionTest, OptionsOnTheCommandLine)
{
    const Parsed parsed = Parse({"--programme", "stereo=1,2", "--programme", "surround=3-8@5.1(side)",
                                 "--start", "10:00:50:00", "--end", "100", "a.mxf", "b.mxf"});
    ASSERT_EQ(parsed.status, -1) << parsed.err;
    ASSERT_EQ(parsed.options.programmes.size(), 2u);
    EXPECT_EQ(parsed.options.programmes[0].label, "stereo");
    EXPECT_EQ(parsed.options.programmes[1].layout, "5.1(side)");
    EXPECT_EQ(parsed.options.programmes[1].positions.size(), 6u);
    EXPECT_EQ(parsed.options.programmes[1].positions[4], ChannelPosition::SideLeft);
    EXPECT_EQ(parsed.options.files, (std::vector<std::string>{"a.mxf", "b.mxf"}));
    ASSERT_TRUE(parsed.options.range.start && parsed.options.range.start->timecode);
    EXPECT_EQ(parsed.options.range.end->seconds, 100.0);

    const Parsed none = Parse({"a.wav"});
    EXPECT_TRUE(none.options.programmes.empty());
    EXPECT_FALSE(none.options.range.any());

    for (const std::vector<const char*>& refused :
         {std::vector<const char*>{"--programme", "p=1", "--programme", "p=2", "a.wav"},
          {"--programme", "p=1@5.2", "a.wav"},
          {"--programme", "p=x", "a.wav"},
          {"--start", "x", "a.wav"},
          {"--start", "50", "--end", "40", "a.wav"},
          {"--start", "50", "--end", "50", "a.wav"},
          {"--start", "", "a.wav"}}) {
        const Parsed bad = Parse(refused);
        EXPECT_EQ(bad.status, 2) << refused[1];
        EXPECT_EQ(bad.err.rfind("quorl-report: ", 0), 0u) << bad.err;
    }
    // A timecode and seconds are ordered against each file's own timecode.
    EXPECT_EQ(Parse({"--start", "10:00:50:00", "--end", "40", "a.mxf"}).status, -1);
}

}  // namespace
