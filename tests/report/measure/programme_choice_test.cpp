// What a programme and a part take from one file: the channels and their
// positions, the part in seconds, or why the file cannot give them.

#include "measure/ProgrammeChoice.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using P = ChannelPosition;

// Builds one audio track of a file. A track that cannot be decoded also gets another codec name,
// since the refusal quotes it: "audio track 5 (Teletext) cannot be decoded".
AudioTrackInfo Track(std::uint32_t channels, double rate = 48000, double seconds = 3600.0,
                     bool decodable = true)
{
    AudioTrackInfo track;
    track.codec = decodable ? "PCM" : "Teletext";
    track.channels = channels;
    track.sampleRate = rate;
    track.durationSeconds = seconds;
    track.decodable = decodable;
    return track;
}

// An hour of two mono tracks, an 8-channel one (the one the file is measured
// by), one at 44.1 kHz, one that cannot be decoded, and 9 s of one more.
FileTracks Master()
{
    FileTracks tracks;
    tracks.tracks = {
        Track(1), Track(1), Track(8), Track(1, 44100), Track(2, 48000, 3600.0, false), Track(1, 48000, 9.0)};
    // Tracks count from 1, so 3 is the 8-channel one. Its length is what limits a range when a
    // selection has no sources.
    tracks.chosenTrack = 3;
    // Timecode labels are read against this start: at 25 fps, 10:00:01:05 is 30 frames on, or 1.2
    // s.
    tracks.startTimecode = "10:00:00:00";
    // Numerator and denominator, so that 29.97 fps can be given exactly, as {30000, 1001}.
    tracks.frameRate = {25, 1};
    return tracks;
}

ProgrammeRequest Request(const std::string& tracks, std::vector<TrackPick> picks,
                         const std::string& layout = "", std::vector<ChannelPosition> positions = {})
{
    return {"p", tracks, std::move(picks), layout, std::move(positions)};
}

// Writes the sources as track:channel pairs in the order chosen, as "2:1 1:1", so that a case can
// hold them in one string and a wrong order shows. No sources give an empty string.
std::string Sources(const AudioSelection& selection)
{
    std::string text;
    for (const ChannelSource& source : selection.sources) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(source.track);
        text += ':';
        text += std::to_string(source.channel);
    }
    return text;
}

// The order matters: the first source takes the first position, so for 3:3-8 channel 3 is front
// left and channel 8 back right.
const std::vector<ChannelPosition> kSurround = {P::FrontLeft,    P::FrontRight, P::FrontCenter,
                                                P::LowFrequency, P::BackLeft,   P::BackRight};

// The positions follow from how much is picked. One whole track keeps what the file says of it, so
// positions and layout stay empty; a single channel picked out of a track is mono, two channels
// are stereo in the order asked for, and more need a layout with as many channels. Refusals are
// checked by their exact words.
TEST(ProgrammeChoiceTest, ChannelsPositionsOrWhy)
{
    const struct {
        const char* what;
        ProgrammeRequest request;
        const char* sources;  // empty where refused
        std::vector<ChannelPosition> positions;
        // The layout's name where the choice succeeds, the words of the refusal where it does not;
        // sources decides which.
        const char* layoutOrProblem;
    } cases[] = {
        {"two mono tracks, stereo",
         Request("1,2", {{1}, {2}}),
         "1:1 2:1",
         {P::FrontLeft, P::FrontRight},
         "stereo"},
        {"in another order", Request("2,1", {{2}, {1}}), "2:1 1:1", {P::FrontLeft, P::FrontRight}, "stereo"},
        {"one mono track keeps its own", Request("1", {{1}}), "1:1", {}, ""},
        {"one whole track keeps its own", Request("3", {{3}}), "3:1 3:2 3:3 3:4 3:5 3:6 3:7 3:8", {}, ""},
        {"a channel alone is mono", Request("3:5", {{3, 5, 5}}), "3:5", {P::FrontCenter}, "mono"},
        {"two channels of a track",
         Request("3:1-2", {{3, 1, 2}}),
         "3:1 3:2",
         {P::FrontLeft, P::FrontRight},
         "stereo"},
        {"six channels with a layout", Request("3:3-8", {{3, 3, 8}}, "5.1", kSurround),
         "3:3 3:4 3:5 3:6 3:7 3:8", kSurround, "5.1"},
        {"a layout for one track",
         Request("3:1-2", {{3, 1, 2}}, "stereo", {P::FrontLeft, P::FrontRight}),
         "3:1 3:2",
         {P::FrontLeft, P::FrontRight},
         "stereo"},
        {"six channels and no layout",
         Request("3:3-8", {{3, 3, 8}}),
         "",
         {},
         "6 channels and no layout for them: give one, as p=3:3-8@5.1"},
        {"three tracks and no layout",
         Request("1,2,6", {{1}, {2}, {6}}),
         "",
         {},
         "3 channels and no layout for them: give one, as p=1,2,6@5.1"},
        {"a layout of other channels",
         Request("1,2", {{1}, {2}}, "5.1", kSurround),
         "",
         {},
         "layout 5.1 has 6 channels, tracks 1,2 give 2"},
        {"no such track",
         Request("1,9", {{1}, {9}}),
         "",
         {},
         "no audio track 9: the file has 6 audio tracks"},
        {"no such channel",
         Request("1:1-2", {{1, 1, 2}}),
         "",
         {},
         "audio track 1 has 1 channel, no channel 2"},
        {"past the last channel",
         Request("3:7-9", {{3, 7, 9}}),
         "",
         {},
         "audio track 3 has 8 channels, no channel 9"},
        {"rates that differ",
         Request("1,4", {{1}, {4}}),
         "",
         {},
         "the tracks have different sample rates: 48 kHz (track 1), 44.1 kHz (track 4)"},
        {"a track that cannot be decoded",
         Request("5", {{5}}),
         "",
         {},
         "audio track 5 (Teletext) cannot be decoded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so that nothing chosen or worded by an earlier one can satisfy a
        // later check.
        AudioSelection selection;
        std::string problem;
        const bool chosen = ChooseProgramme(c.request, Master(), &selection, &problem);
        // Stops the test at the first wrong outcome, since the columns below would then be read in
        // the wrong sense. The problem is printed to say why a choice was refused.
        ASSERT_EQ(chosen, c.sources[0] != '\0') << problem;
        if (chosen) {
            EXPECT_EQ(Sources(selection), c.sources);
            EXPECT_EQ(selection.positions, c.positions);
            EXPECT_EQ(selection.layout, c.layoutOrProblem);
        } else {
            EXPECT_EQ(problem, c.layoutOrProblem);
        }
    }
    // With no tracks at all even track 1 is out of range, and the message counts 0.
    FileTracks none;
    AudioSelection selection;
    std::string problem;
    EXPECT_FALSE(ChooseProgramme(Request("1", {{1}}), none, &selection, &problem));
    EXPECT_EQ(problem, "no audio track 1: the file has 0 audio tracks");
}

// Whatever calls setlocale(LC_ALL, ""): the words keep their points.
TEST(ProgrammeChoiceTest, RatesWithAPointUnderADecimalCommaLocale)
{
    FileTracks tracks = Master();
    // 25 fps would be written without a decimal point, so the rate is changed to one that shows
    // it.
    tracks.frameRate = {30000, 1001};
    const ProcessLocale german("de_DE.UTF-8");
    // Without the locale the numbers would carry points anyway and the checks would prove nothing,
    // so the test fails here rather than pass.
    ASSERT_TRUE(german.set()) << "scripts/install-deps --test makes the locale";
    AudioSelection selection;
    std::string problem;
    EXPECT_FALSE(ChooseProgramme(Request("1,4", {{1}, {4}}), tracks, &selection, &problem));
    EXPECT_EQ(problem, "the tracks have different sample rates: 48 kHz (track 1), 44.1 kHz (track 4)");
    // Drop frame now, where the minute after the start begins at ;02. 10:01:00;00 is then a label
    // the count skips, which brings out the message that holds the rate.
    tracks.startTimecode = "10:00:00;00";
    const RangeRequest range{TimePoint{"10:01:00;00", 0.0, ParseTimecode("10:01:00;00")}, std::nullopt};
    EXPECT_FALSE(ChooseRange(range, tracks, &selection, &problem));
    EXPECT_EQ(problem, "10:01:00;00 is no frame of the file's timecode at 29.97 fps");
}

// A damaged header can claim billions of channels: a programme takes at
// most 64, and is refused before any is taken.
TEST(ProgrammeChoiceTest, AtMostSixtyFourChannels)
{
    // One track far over the limit, and two of 40 channels that fit singly but make 80 together:
    // the limit is on the programme, not on a track.
    FileTracks claimed;
    claimed.tracks = {Track(1903435808), Track(40), Track(40)};
    const std::string tooMany = " give more than 64 channels, the most a programme can have";
    // Picks of 65 and 64 channels stand on either side of the limit: 64 pass it and are refused
    // only for want of a layout.
    const struct {
        ProgrammeRequest request;
        std::string problem;
    } cases[] = {
        {Request("1", {{1}}), "tracks 1" + tooMany},
        {Request("1:1-65", {{1, 1, 65}}), "tracks 1:1-65" + tooMany},
        {Request("2,3", {{2}, {3}}), "tracks 2,3" + tooMany},
        {Request("1:1-64", {{1, 1, 64}}), "64 channels and no layout for them: give one, as p=1:1-64@5.1"},
    };
    for (const auto& c : cases) {
        AudioSelection selection;
        std::string problem;
        EXPECT_FALSE(ChooseProgramme(c.request, claimed, &selection, &problem));
        EXPECT_EQ(problem, c.problem);
        // A refusal must leave no sources behind. Were they listed before the count is checked,
        // the first case would ask for nearly two billion of them.
        EXPECT_TRUE(selection.sources.empty());
    }
}

// A point given in seconds: it has no timecode, so the seconds count. Messages about the range
// word the time themselves, 9.5 as 00:09.5, and do not quote this text.
TimePoint Seconds(double seconds)
{
    return {std::to_string(seconds), seconds, std::nullopt};
}

// A point given as a timecode: 0.0 is only a filler, as the place comes from the parsed label and
// the file's start. A refusal quotes the text as given.
TimePoint Label(const char* text)
{
    return {text, 0.0, ParseTimecode(text)};
}

// Each point becomes seconds from the start of the file, a label by counting frames from the
// file's first. A range must end after it starts, and start before the end of what is measured. A
// start left out is 0, an end left out is HUGE_VAL.
TEST(ProgrammeChoiceTest, ThePartInSecondsOrWhy)
{
    FileTracks dropFrame = Master();
    // From 10:00:00;00 the first minute has 1800 frames and the next skips the labels ;00 and ;01,
    // so 10:01:00;02 is 1800 frames on, at 1800 * 1001 / 30000 = 60.06 s.
    dropFrame.startTimecode = "10:00:00;00";
    dropFrame.frameRate = {30000, 1001};
    FileTracks nearMidnight = Master();
    // Ten seconds before midnight: 00:00:05:00 must read as 15 s on, not as almost a day back.
    nearMidnight.startTimecode = "23:59:50:00";
    FileTracks noTimecode = Master();
    noTimecode.startTimecode.clear();
    noTimecode.frameRate = {};
    const struct {
        const char* what;
        RangeRequest range;
        FileTracks tracks;
        // Empty stands for the track the file is measured by, 3600 s long. With {1, 1} and {6, 1}
        // the shorter of the two tracks sets the end, 9 s, so a start at 9.5 is refused and one at
        // 8.5 is placed.
        std::vector<ChannelSource> sources;
        double start;
        double end;
        const char* problem;  // empty where placed
    } cases[] = {
        {"seconds", {Seconds(5), Seconds(10)}, Master(), {}, 5.0, 10.0, ""},
        {"a start alone", {Seconds(5), std::nullopt}, Master(), {}, 5.0, HUGE_VAL, ""},
        {"an end alone", {std::nullopt, Seconds(5)}, Master(), {}, 0.0, 5.0, ""},
        {"a timecode from the file's",
         {Label("10:00:50:00"), std::nullopt},
         Master(),
         {},
         50.0,
         HUGE_VAL,
         ""},
        {"frames of a timecode", {Label("10:00:01:05"), Label("10:00:02:00")}, Master(), {}, 1.2, 2.0, ""},
        {"a timecode and seconds", {Label("10:00:05:00"), Seconds(10)}, Master(), {}, 5.0, 10.0, ""},
        {"drop frame counts the file's way",
         {Label("10:01:00;02"), std::nullopt},
         dropFrame,
         {},
         1800 * 1.001 / 30,
         HUGE_VAL,
         ""},
        {"a label written non-drop, read as the file counts",
         {Label("10:01:00:02"), std::nullopt},
         dropFrame,
         {},
         1800 * 1.001 / 30,
         HUGE_VAL,
         ""},
        {"across midnight", {Label("00:00:05:00"), std::nullopt}, nearMidnight, {}, 15.0, HUGE_VAL, ""},
        {"a label drop frame skips",
         {Label("10:01:00;00"), std::nullopt},
         dropFrame,
         {},
         0,
         0,
         "10:01:00;00 is no frame of the file's timecode at 29.97 fps"},
        {"frames the rate does not count",
         {Label("10:00:05:25"), std::nullopt},
         Master(),
         {},
         0,
         0,
         "10:00:05:25 is no frame of the file's timecode at 25 fps"},
        {"no timecode",
         {Label("10:00:05:00"), std::nullopt},
         noTimecode,
         {},
         0,
         0,
         "the file has no start timecode to read 10:00:05:00 against"},
        {"an end before the start",
         {Label("10:00:09:00"), Label("10:00:05:00")},
         Master(),
         {},
         0,
         0,
         "the range ends at 00:05.0, not after its start at 00:09.0"},
        {"an end at the start",
         {Label("10:00:05:00"), Label("10:00:05:00")},
         Master(),
         {},
         0,
         0,
         "the range ends at 00:05.0, not after its start at 00:05.0"},
        {"past the end of the track measured",
         {Seconds(3600), std::nullopt},
         Master(),
         {},
         0,
         0,
         "the range starts at 1:00:00.0, after the end of the file at 1:00:00.0"},
        {"just before it", {Seconds(3599.9), std::nullopt}, Master(), {}, 3599.9, HUGE_VAL, ""},
        {"past the end of the shortest track",
         {Seconds(9.5), std::nullopt},
         Master(),
         {{1, 1}, {6, 1}},
         0,
         0,
         "the range starts at 00:09.5, after the end of the file at 00:09.0"},
        {"before the end of the shortest",
         {Seconds(8.5), std::nullopt},
         Master(),
         {{1, 1}, {6, 1}},
         8.5,
         HUGE_VAL,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSelection selection;
        // Set before the call, because ChooseRange reads the sources to find where the audio ends.
        selection.sources = c.sources;
        std::string problem;
        const bool placed = ChooseRange(c.range, c.tracks, &selection, &problem);
        ASSERT_EQ(placed, c.problem[0] == '\0') << problem;
        if (placed) {
            // Frames divided by a rate leave rounding, hence the tolerance.
            EXPECT_NEAR(selection.startSeconds, c.start, 1e-9);
            // Compared as equal, because a range without an end has an infinite one, and the
            // difference of two infinities is not a number.
            EXPECT_EQ(selection.endSeconds, c.end);
        } else {
            EXPECT_EQ(problem, c.problem);
        }
    }
}

}  // namespace
