// A programme of a file's tracks measured as one signal: the same figures,
// bit for bit, as the same samples in one file of as many channels; the
// part of a file asked for, to the frame; tracks that start apart aligned
// by their times; tracks of different lengths measured over the shortest;
// a damaged track failing its programme alone.

#include "engine/ProgrammeMeasurement.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

constexpr int kRate = 48000;

class SelectionTest : public ::testing::Test {
protected:
    // Muxes the WAV files into one file of as many audio tracks, each copied
    // as it is coded; options go before each input.
    std::filesystem::path Mux(const std::string& name, const std::vector<std::filesystem::path>& tracks,
                              const std::vector<std::string>& options = {})
    {
        std::string command = "ffmpeg -nostdin -v error -y";
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            command += " " + (i < options.size() ? options[i] : std::string()) + " -i " + Quoted(tracks[i]);
        }
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            command += " -map " + std::to_string(i) + ":a";
        }
        const auto path = dir_.file(name);
        EXPECT_EQ(RunShell(command + " -c copy " + Quoted(path)), 0) << command;
        return path;
    }

    std::filesystem::path Wav(const std::string& name, int channels, const std::vector<float>& samples,
                              std::uint32_t mask = 0)
    {
        const auto path = dir_.file(name);
        WriteWav(path, kRate, channels, samples, {SampleFormat::Int24, mask});
        return path;
    }

    static ProgrammeMeasurement Whole(const std::filesystem::path& path)
    {
        ProgrammeMeasurement measured{};
        EXPECT_EQ(MeasureProgramme(path.string(), false, nullptr, nullptr, &measured), 0) << path;
        return measured;
    }

    static AudioStatus Selected(const std::filesystem::path& path, const AudioSelection& selection,
                                ProgrammeMeasurement* measured)
    {
        return MeasureSelection({path.string(), selection}, nullptr, nullptr, measured);
    }

    static void ExpectSame(const ProgrammeMeasurement& got, const ProgrammeMeasurement& expected)
    {
        EXPECT_EQ(got.integrated, expected.integrated);
        EXPECT_EQ(got.range, expected.range);
        EXPECT_EQ(got.maxTruePeak, expected.maxTruePeak);
        EXPECT_EQ(got.rangeLevels.low, expected.rangeLevels.low);
        EXPECT_EQ(got.rangeLevels.high, expected.rangeLevels.high);
        EXPECT_EQ(got.description.framesRead, expected.description.framesRead);
        ASSERT_EQ(got.series.size(), expected.series.size());
        for (std::size_t i = 0; i < got.series.size(); ++i) {
            ASSERT_EQ(got.series.momentary(i), expected.series.momentary(i)) << "step " << i;
        }
        ASSERT_EQ(got.peaks.size(), expected.peaks.size());
        for (std::size_t i = 0; i < got.peaks.size(); ++i) {
            ASSERT_EQ(got.peaks.peak(i), expected.peaks.peak(i)) << "step " << i;
        }
        ASSERT_EQ(got.peaks.channels(), expected.peaks.channels());
        for (std::uint32_t c = 0; c < got.peaks.channels(); ++c) {
            EXPECT_EQ(got.peaks.channelPeak(c), expected.peaks.channelPeak(c)) << "channel " << c;
        }
    }

    // Six channels of tones at their own levels, 4 s: what each track of the
    // programmes below carries.
    static std::vector<std::vector<float>> Tones(double seconds = 4.0)
    {
        std::vector<std::vector<float>> tones;
        const double levels[] = {-20, -23, -26, -12, -19, -21};
        const double frequencies[] = {997, 1201, 440, 50, 1800, 2500};
        for (std::size_t c = 0; c < 6; ++c) {
            tones.push_back(Sine(frequencies[c], FromDb(levels[c]), seconds, kRate));
            for (std::size_t i = 0; i < tones[c].size(); i += 9000) {
                tones[c][i] *= 2.5f;  // a click now and then, that each channel's peak tells
            }
        }
        return tones;
    }

    TempDir dir_;
};

std::vector<float> Cut(const std::vector<float>& samples, std::size_t first, std::size_t count)
{
    return {samples.begin() + static_cast<std::ptrdiff_t>(first),
            samples.begin() + static_cast<std::ptrdiff_t>(std::min(first + count, samples.size()))};
}

// Six mono tracks as a 5.1 programme read as a 5.1 WAV of the same samples:
// the same weights from the same positions, the same series and peaks, bit
// for bit; and so do tracks taken in another order, or two channels of a
// multichannel track.
TEST_F(SelectionTest, TracksReadAsOneFileOfTheirChannels)
{
    const auto tones = Tones();
    std::vector<std::filesystem::path> monos;
    for (std::size_t c = 0; c < 6; ++c) {
        monos.push_back(Wav("mono" + std::to_string(c) + ".wav", 1, tones[c]));
    }
    const auto master = Mux("six.mka", monos);
    using P = ChannelPosition;
    const std::vector<ChannelPosition> surround = {P::FrontLeft,    P::FrontRight, P::FrontCenter,
                                                   P::LowFrequency, P::BackLeft,   P::BackRight};
    const auto wav = Wav("surround.wav", 6, Interleave(tones), 0x3F);
    AudioSelection selection;
    for (std::uint32_t t = 1; t <= 6; ++t) {
        selection.sources.push_back({t, 1});
    }
    selection.positions = surround;
    selection.layout = "5.1";
    ProgrammeMeasurement got{};
    ASSERT_EQ(Selected(master, selection, &got), 0);
    ExpectSame(got, Whole(wav));
    EXPECT_STREQ(got.description.layout, "5.1");
    EXPECT_EQ(got.description.channels, 6u);
    EXPECT_EQ(got.tracks.tracks.size(), 6u);
    EXPECT_EQ(got.span.startSeconds, 0.0);
    EXPECT_EQ(got.span.shortestTrack, 0u);

    // Tracks 5 and 2 as a stereo pair.
    AudioSelection pair;
    pair.sources = {{5, 1}, {2, 1}};
    pair.positions = {P::FrontLeft, P::FrontRight};
    ASSERT_EQ(Selected(master, pair, &got), 0);
    ExpectSame(got, Whole(Wav("pair.wav", 2, Interleave({tones[4], tones[1]}), 0x3)));

    // Channels 2 and 5 of the 5.1 WAV's one track, and every channel of it
    // with the track's own positions.
    AudioSelection inner;
    inner.sources = {{1, 2}, {1, 5}};
    inner.positions = {P::FrontLeft, P::FrontRight};
    ASSERT_EQ(Selected(wav, inner, &got), 0);
    ExpectSame(got, Whole(Wav("inner.wav", 2, Interleave({tones[1], tones[4]}), 0x3)));
    ASSERT_EQ(Selected(wav, AudioSelection{}, &got), 0);
    ExpectSame(got, Whole(wav));
    EXPECT_STREQ(got.description.layout, "5.1");
}

// The part asked for: the frames from its start, rounded to the nearest, up
// to its end, read as a file cut there; a part past the end holds nothing.
TEST_F(SelectionTest, APartReadsAsTheFileCutThere)
{
    const auto tones = Tones();
    const auto left = Wav("l.wav", 1, tones[0]);
    const auto right = Wav("r.wav", 1, tones[1]);
    const auto master = Mux("pair.mka", {left, right});
    const struct {
        double start;
        double end;
        std::size_t first;
        std::size_t count;
    } cases[] = {
        {1.0, 3.0, 48000, 96000},          {0.5, HUGE_VAL, 24000, 168000}, {0.0, 2.25, 0, 108000},
        {1.00001, 1.99999, 48000, 48000},   // to the nearest frame
        {0.0000104, 3.9999896, 0, 192000},  // 0.4992 frames in, 0.4992 frames from the end
        {0.0000105, 4.0, 1, 191999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        AudioSelection selection;
        selection.sources = {{1, 1}, {2, 1}};
        selection.positions = {ChannelPosition::FrontLeft, ChannelPosition::FrontRight};
        selection.startSeconds = c.start;
        selection.endSeconds = c.end;
        ProgrammeMeasurement got{};
        ASSERT_EQ(Selected(master, selection, &got), 0);
        ExpectSame(
            got,
            Whole(Wav("cut.wav", 2,
                      Interleave({Cut(tones[0], c.first, c.count), Cut(tones[1], c.first, c.count)}), 0x3)));
        EXPECT_DOUBLE_EQ(got.span.startSeconds, static_cast<double>(c.first) / kRate);
    }
    AudioSelection past;
    past.startSeconds = 5.0;
    ProgrammeMeasurement got{};
    ASSERT_EQ(Selected(left, past, &got), 0);
    EXPECT_EQ(got.description.framesRead, 0u);
}

// A track that starts later than another: the programme starts where both
// have begun, each track's frames in step with the other's by their times.
TEST_F(SelectionTest, TracksThatStartApartAreAlignedByTheirTimes)
{
    const auto tones = Tones();
    const auto left = Wav("l.wav", 1, tones[0]);
    const auto late = Wav("late.wav", 1, Cut(tones[1], 24000, 168000));
    const auto master = Mux("late.mka", {left, late}, {"", "-itsoffset 0.5"});
    AudioSelection selection;
    selection.sources = {{1, 1}, {2, 1}};
    selection.positions = {ChannelPosition::FrontLeft, ChannelPosition::FrontRight};
    ProgrammeMeasurement got{};
    ASSERT_EQ(Selected(master, selection, &got), 0);
    ExpectSame(got,
               Whole(Wav("aligned.wav", 2,
                         Interleave({Cut(tones[0], 24000, 168000), Cut(tones[1], 24000, 168000)}), 0x3)));
    EXPECT_DOUBLE_EQ(got.span.startSeconds, 0.5);
}

// Tracks of different lengths: the programme ends with the shortest, which
// it names; of equal lengths, none is named.
TEST_F(SelectionTest, TracksOfDifferentLengthsEndWithTheShortest)
{
    const auto tones = Tones();
    const auto left = Wav("l.wav", 1, tones[0]);
    const auto shorter = Wav("short.wav", 1, Cut(tones[1], 0, 120000));
    const auto master = Mux("short.mka", {left, shorter});
    AudioSelection selection;
    selection.sources = {{1, 1}, {2, 1}};
    selection.positions = {ChannelPosition::FrontLeft, ChannelPosition::FrontRight};
    ProgrammeMeasurement got{};
    ASSERT_EQ(Selected(master, selection, &got), 0);
    ExpectSame(got, Whole(Wav("both.wav", 2, Interleave({Cut(tones[0], 0, 120000), Cut(tones[1], 0, 120000)}),
                              0x3)));
    EXPECT_EQ(got.span.shortestTrack, 2u);

    selection.sources = {{2, 1}, {1, 1}};
    ASSERT_EQ(Selected(master, selection, &got), 0);
    EXPECT_EQ(got.span.shortestTrack, 2u);
    EXPECT_EQ(got.description.framesRead, 120000u);

    // The part ends before either track does: none ended it.
    selection.endSeconds = 2.0;
    ASSERT_EQ(Selected(master, selection, &got), 0);
    EXPECT_EQ(got.span.shortestTrack, 0u);
}

// A track with a sample no audio reaches is damaged: a programme with it
// fails as a damaged file does, one without it is measured.
TEST_F(SelectionTest, ADamagedTrackFailsItsProgrammeAlone)
{
    const auto tones = Tones();
    auto broken = tones[2];
    broken[100000] = std::numeric_limits<float>::quiet_NaN();
    const auto brokenWav = dir_.file("broken.wav");
    WriteWav(brokenWav, kRate, 1, broken, {SampleFormat::Float32});
    const auto master = Mux("damaged.mka", {Wav("l.wav", 1, tones[0]), Wav("r.wav", 1, tones[1]), brokenWav});
    AudioSelection selection;
    selection.positions = {ChannelPosition::FrontLeft, ChannelPosition::FrontRight};
    selection.sources = {{1, 1}, {3, 1}};
    ProgrammeMeasurement got{};
    got.integrated = 12345.0;
    EXPECT_EQ(Selected(master, selection, &got), kAudioFileErr_DamagedData);
    EXPECT_EQ(got.integrated, 12345.0) << "a failure leaves the report untouched";
    selection.sources = {{1, 1}, {2, 1}};
    EXPECT_EQ(Selected(master, selection, &got), 0);
}

// A selection the file cannot give is refused before anything is read.
TEST_F(SelectionTest, TracksAndChannelsTheFileHasNot)
{
    const auto tones = Tones();
    const auto master = Mux("two.mka", {Wav("l.wav", 1, tones[0]), Wav("r.wav", 1, tones[1])});
    const std::vector<std::vector<ChannelSource>> refused = {
        {{3, 1}}, {{1, 2}}, {{0, 1}}, {{1, 0}}, {{2, 1}, {1, 3}}};
    for (const auto& sources : refused) {
        AudioSelection selection;
        selection.sources = sources;
        ProgrammeMeasurement got{};
        EXPECT_EQ(Selected(master, selection, &got), kAudioFileErr_NotInFile) << sources.back().track;
    }
    AudioSelection mismatched;
    mismatched.sources = {{1, 1}, {2, 1}};
    mismatched.positions = {ChannelPosition::FrontLeft};
    ProgrammeMeasurement got{};
    EXPECT_EQ(Selected(master, mismatched, &got), kAudioFileErr_NotInFile);
}

}  // namespace
