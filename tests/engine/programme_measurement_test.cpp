// The report's entry to the engine: the same figures as quorl's from the
// same pass, the true peak of every step and where the highest falls, the
// file's description, and progress told to the caller alone.

#include "dsp/VectorKernels.h"
#include "engine/ChannelRoles.h"
#include "engine/ProgrammeMeasurement.h"
#include "services/NotificationCenter.h"
#include "support/Fixtures.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

struct Progress {
    std::vector<float> told;
    static void Tell(float percent, void* self) { static_cast<Progress*>(self)->told.push_back(percent); }
};

// Counts the progress notifications posted. Observers stay registered for
// the life of the process, so there is one, and it lives as long.
struct Posted {
    int count = 0;
    void seen(const Notification&) { ++count; }

    static Posted& observer()
    {
        static Posted posted;
        static const bool registered = NotificationCenter::defaultCenter().addObserver(
            &posted, &Posted::seen, kProgressNotification, nullptr);
        EXPECT_TRUE(registered);
        return posted;
    }
};

class ReportEntryTest : public ::testing::Test {
protected:
    TempDir dir_;
};

TEST_F(ReportEntryTest, FiguresAreQuorlsAndPeaksFallInTheirSteps)
{
    // 6.05 s of a quiet tone at 44.1 kHz, with one louder burst of 20 ms at
    // 2.53 s: its step is the 26th (2.5 s to 2.6 s).
    constexpr int kRate = 44100;
    auto left = Sine(997.0, 0.1, 6.05, kRate);
    auto right = Sine(440.0, 0.05, 6.05, kRate);
    for (std::size_t i = 0; i < 882; ++i) {
        left[111573 + i] = static_cast<float>(0.8 * std::sin(0.3 * static_cast<double>(i)));
    }
    const auto path = dir_.file("burst.wav");
    const std::vector<float> samples = Interleave({left, right});
    WriteWav(path, kRate, 2, samples, {SampleFormat::Float32, 0x3});

    Progress progress;
    Posted& posted = Posted::observer();
    const int postedBefore = posted.count;
    ProgrammeMeasurement report;
    ASSERT_EQ(MeasureProgramme(path.string(), false, Progress::Tell, &progress, &report), 0);
    EXPECT_EQ(posted.count, postedBefore) << "the report's progress is not posted";
    const Reading quorl = Measure(path);
    ASSERT_EQ(quorl.status, 0);
    EXPECT_GT(posted.count, postedBefore) << "quorl's is";

    EXPECT_EQ(report.integrated, quorl.il);
    EXPECT_EQ(report.range, quorl.lra);
    EXPECT_EQ(report.maxTruePeak, quorl.tp);
    EXPECT_EQ(std::rint(10.0 * report.unroundedIntegrated) / 10.0, report.integrated);
    EXPECT_EQ(RoundedTruePeak(report.truePeak), report.maxTruePeak);
    // The sample peak is the largest sample as written, every one of them
    // read; the oversampled peak between the burst's samples is above it.
    EXPECT_EQ(report.samplePeak, ScanPeak(samples.data(), samples.size(), 0.0f));
    EXPECT_GT(report.truePeak, report.samplePeak);
    ASSERT_FALSE(progress.told.empty()) << "progress goes to the caller";
    EXPECT_EQ(progress.told.back(), 100.0f);

    EXPECT_EQ(report.series.size(), 60u);  // the last 50 ms make no step
    ASSERT_EQ(report.peaks.size(), 61u);   // but have a peak
    EXPECT_EQ(report.peaks.loudestStep(), 25u);
    EXPECT_EQ(RoundedTruePeak(report.peaks.maximum()), report.maxTruePeak);
    EXPECT_NEAR(report.peaks.peak(25), 0.8, 0.01);
    // The tone's abrupt start and end ring above it in the first and last steps.
    for (const std::size_t step : {1u, 24u, 26u, 59u}) {
        EXPECT_NEAR(report.peaks.peak(step), 0.1, 0.002) << step;
    }
    EXPECT_DOUBLE_EQ(report.stepSeconds, 0.1);
    EXPECT_EQ(report.rangeLevels.width, report.rangeLevels.high - report.rangeLevels.low);

    EXPECT_STREQ(report.description.container, "WAV / WAVE (Waveform Audio)");
    EXPECT_STREQ(report.description.codec, "PCM 32-bit floating point little-endian");
    EXPECT_STREQ(report.description.layout, "stereo");
    EXPECT_EQ(report.description.sampleRate, 44100.0);
    EXPECT_EQ(report.description.channels, 2u);
    EXPECT_EQ(report.description.framesRead, left.size());
}

TEST_F(ReportEntryTest, StepsAtRatesThatAreNoMultipleOfTen)
{
    // At 11025 Hz a step is 1102 frames; 3 s hold 30 whole steps.
    constexpr int kRate = 11025;
    const auto tone = Sine(440.0, 0.25, 3.0, kRate);
    const auto path = dir_.file("odd-rate.wav");
    WriteWav(path, kRate, 1, tone);
    ProgrammeMeasurement report;
    ASSERT_EQ(MeasureProgramme(path.string(), false, nullptr, nullptr, &report), 0);
    EXPECT_EQ(report.series.size(), 30u);
    EXPECT_EQ(report.peaks.size(), 31u);
    EXPECT_DOUBLE_EQ(report.stepSeconds, 1102.0 / 11025.0);
    EXPECT_STREQ(report.description.layout, "") << "a plain WAV file names no channels";
}

// A mono file counted as played on two speakers reads as the same signal
// on both channels of a stereo file, 3.01 dB above itself counted as one;
// a file of more channels is measured as it is.
TEST_F(ReportEntryTest, DualMonoReadsAsItsStereoTwin)
{
    constexpr int kRate = 48000;
    const auto tone = Sine(997.0, 0.2, 4.0, kRate);
    const auto monoPath = dir_.file("mono.wav");
    const auto stereoPath = dir_.file("stereo.wav");
    WriteWav(monoPath, kRate, 1, tone, {SampleFormat::Float32, 0x4});
    WriteWav(stereoPath, kRate, 2, Interleave({tone, tone}), {SampleFormat::Float32, 0x3});
    ProgrammeMeasurement mono;
    ProgrammeMeasurement dual;
    ProgrammeMeasurement stereo;
    ProgrammeMeasurement stereoAsked;
    ASSERT_EQ(MeasureProgramme(monoPath.string(), false, nullptr, nullptr, &mono), 0);
    ASSERT_EQ(MeasureProgramme(monoPath.string(), true, nullptr, nullptr, &dual), 0);
    ASSERT_EQ(MeasureProgramme(stereoPath.string(), false, nullptr, nullptr, &stereo), 0);
    ASSERT_EQ(MeasureProgramme(stereoPath.string(), true, nullptr, nullptr, &stereoAsked), 0);
    EXPECT_NEAR(dual.unroundedIntegrated - mono.unroundedIntegrated, 10.0 * std::log10(2.0), 1e-6);
    EXPECT_NEAR(dual.unroundedIntegrated, stereo.unroundedIntegrated, 1e-4);
    EXPECT_EQ(dual.range, stereo.range);
    EXPECT_EQ(dual.maxTruePeak, mono.maxTruePeak) << "the peak is the samples'";
    EXPECT_TRUE(dual.description.weights.dualMono);
    EXPECT_FALSE(mono.description.weights.dualMono);
    EXPECT_EQ(stereoAsked.unroundedIntegrated, stereo.unroundedIntegrated);
    EXPECT_FALSE(stereoAsked.description.weights.dualMono);
}

// What the description says of the channels' weights: whether the file
// names positions, which channels weigh nothing in the loudness, and, where
// it names none, the order they are taken in.
struct WeightCase {
    const char* name;
    int channels;
    std::uint32_t mask;  // 0: a WAV file that names no positions
    bool named;
    std::uint64_t uncounted;
    const char* order;
};

class ChannelWeightsTest : public ReportEntryTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(ChannelWeightsTest, DescriptionSaysWhatCounts)
{
    const WeightCase& c = GetParam();
    const auto tone = Sine(440.0, 0.1, 0.5, 48000);
    const auto path = dir_.file("channels.wav");
    WriteWav(path, 48000, c.channels, Interleave(std::vector<std::vector<float>>(c.channels, tone)),
             {SampleFormat::Float32, c.mask});
    ProgrammeMeasurement report;
    ASSERT_EQ(MeasureProgramme(path.string(), false, nullptr, nullptr, &report), 0);
    EXPECT_EQ(report.description.weights.positionsNamed, c.named);
    EXPECT_EQ(report.description.weights.uncounted, c.uncounted);
    EXPECT_STREQ(report.description.assumedOrder, c.order);
}

constexpr std::uint64_t kSevenToTwelve = 0xFC0;

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChannelWeightsTest,
    ::testing::Values(WeightCase{"twelve_unnamed", 12, 0, false, 0x8 | kSevenToTwelve, "L R C LFE Ls Rs"},
                      WeightCase{"seven_unnamed", 7, 0, false, 0x8 | 0x40, "L R C LFE Ls Rs"},
                      WeightCase{"six_unnamed", 6, 0, false, 0x8, "L R C LFE Ls Rs"},
                      WeightCase{"five_unnamed", 5, 0, false, 0, "L R C Ls Rs"},
                      WeightCase{"four_unnamed", 4, 0, false, 0x8, "L R C LFE"},
                      WeightCase{"mono_unnamed", 1, 0, false, 0, "L"},
                      WeightCase{"named_5_1", 6, 0x3F, true, 0x8, ""},
                      WeightCase{"named_7_1", 8, 0x63F, true, 0x8, ""},
                      WeightCase{"named_mono", 1, 0x4, true, 0, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The order said for channels in no named order is the roles the meter
// gives them: a name where a channel is measured, LFE where the fourth of
// 5.1's order is not, none past the sixth.
TEST(AssumedOrder, NamesTheRolesTheMeterTakes)
{
    for (std::size_t count = 1; count <= 12; ++count) {
        SCOPED_TRACE(count);
        const std::vector<ChannelPosition> unknown(count, ChannelPosition::Unknown);
        std::vector<int> roles(count);
        MeterRoles(unknown.data(), count, false, roles.data());
        char order[32];
        AssumedOrder(count, order, sizeof order);
        std::vector<std::string> names;
        std::string name;
        for (const char* c = order;; ++c) {
            if (*c == ' ' || *c == '\0') {
                names.push_back(name);
                name.clear();
                if (*c == '\0') {
                    break;
                }
            } else {
                name += *c;
            }
        }
        ASSERT_EQ(names.size(), std::min<std::size_t>(count, 6));
        for (std::size_t i = 0; i < count; ++i) {
            const bool lfe = i < names.size() && names[i] == "LFE";
            EXPECT_EQ(roles[i] == EBUR128_UNUSED, lfe || i >= names.size()) << i;
        }
    }
}

// The tags that say a file's album and gain, as FFmpeg's demuxers give them:
// a FLAC file's in the container, an Ogg file's on the stream, each under
// the name a tagger writes it.
TEST_F(ReportEntryTest, TagsOfTheAlbumAndTheGain)
{
    WriteWav(dir_.file("tone.wav"), 44100, 2,
             Interleave({Sine(440, 0.1, 1.0, 44100), Sine(440, 0.1, 1.0, 44100)}));
    const std::string tags =
        " -metadata album='Träume' -metadata album_artist='The Band' -metadata artist='Someone'"
        " -metadata disc=2/3 -metadata track=05/12 -metadata REPLAYGAIN_TRACK_GAIN='-6.54 dB'"
        " -metadata REPLAYGAIN_ALBUM_GAIN='-7.00 dB' -metadata R128_TRACK_GAIN=-1674 -metadata "
        "R128_ALBUM_GAIN=12 ";
    for (const char* name : {"tagged.flac", "tagged.ogg"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(RunShell("ffmpeg -nostdin -v error -y -i " + Quoted(dir_.file("tone.wav")) + tags +
                           Quoted(dir_.file(name))),
                  0);
        ProgrammeMeasurement report;
        ASSERT_EQ(MeasureProgramme(dir_.file(name).string(), false, nullptr, nullptr, &report), 0);
        EXPECT_STREQ(report.tags.album, "Träume");
        EXPECT_STREQ(report.tags.albumArtist, "The Band");
        EXPECT_STREQ(report.tags.artist, "Someone");
        EXPECT_STREQ(report.tags.disc, "2/3");
        EXPECT_STREQ(report.tags.track, "05/12");
        EXPECT_STREQ(report.tags.replayGainTrack, "-6.54 dB");
        EXPECT_STREQ(report.tags.replayGainAlbum, "-7.00 dB");
        EXPECT_STREQ(report.tags.r128Track, "-1674");
        EXPECT_STREQ(report.tags.r128Album, "12");
        EXPECT_FALSE(report.tags.hasHeaderGain);
    }
    ProgrammeMeasurement plain;
    ASSERT_EQ(MeasureProgramme(dir_.file("tone.wav").string(), false, nullptr, nullptr, &plain), 0);
    EXPECT_STREQ(plain.tags.album, "");
    EXPECT_STREQ(plain.tags.replayGainTrack, "");
}

// A tag too long for its room is cut where a character starts: never in the
// middle of one.
TEST(CopyTagText, CutsAtACharacter)
{
    struct Case {
        const char* text;
        std::size_t size;
        const char* kept;
    };
    for (const Case& c : {Case{"Album", 16, "Album"}, Case{"Album", 6, "Album"}, Case{"Album", 5, "Albu"},
                          Case{"Träume", 3, "Tr"}, Case{"Träume", 4, "Tr"}, Case{"Träume", 5, "Trä"},
                          Case{"—x", 3, ""}, Case{"🎵ab", 6, "🎵a"}, Case{"", 1, ""}}) {
        char out[16];
        std::memset(out, 'z', sizeof out);
        CopyTagText(c.text, out, c.size);
        EXPECT_STREQ(out, c.kept) << c.text << " in " << c.size;
    }
}

TEST(StepPeaks, StepsAcrossPiecesAndTheFirstOfEqualPeaks)
{
    // Steps of 4 stereo frames, given in pieces of 3, 1 and 6 frames: the
    // peaks of steps 0, 1 and of the 2 frames left, which finish keeps.
    const float frames[] = {0.1f, -0.2f, 0.0f, 0.0f, 0.5f,       0.0f, /**/ 0.0f, -0.5f, 0.3f, NAN,
                            0.0f, 0.1f,  0.0f, 0.0f, /**/ -0.5f, 0.2f, 0.05f,     0.0f,  0.0f, -0.25f};
    StepPeaks peaks;
    peaks.start(4);
    ASSERT_TRUE(peaks.scan(frames, 3, 2));
    ASSERT_TRUE(peaks.scan(frames + 6, 1, 2));
    ASSERT_TRUE(peaks.scan(frames + 8, 6, 2));
    EXPECT_EQ(peaks.size(), 2u);
    ASSERT_TRUE(peaks.finish());
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_EQ(peaks.peak(0), 0.5f);
    EXPECT_EQ(peaks.peak(1), 0.5f) << "a NaN never raises a peak";
    EXPECT_EQ(peaks.peak(2), 0.25f);
    EXPECT_EQ(peaks.maximum(), ScanPeak(frames, 20, 0.0f));
    EXPECT_EQ(peaks.loudestStep(), 0u) << "the first step that reaches the maximum";
    ASSERT_TRUE(peaks.finish());
    EXPECT_EQ(peaks.size(), 3u) << "nothing left to keep";
}

// Each channel's peak over every step, the last one cut short too, each
// channel its own: the loudest of one in the first step, of another in the
// middle one, of the third in the last frame; the maximum is the largest.
TEST(StepPeaks, EachChannelsPeakOverEveryStep)
{
    const float frames[] = {-0.9f, 0.1f, 0.0f, /**/ 0.2f, 0.0f,      -0.1f, /**/ 0.0f, -0.7f,
                            0.1f,  0.1f, 0.2f, 0.0f,      /**/ 0.0f, 0.0f,  -0.3f};
    StepPeaks peaks;
    peaks.start(2);
    ASSERT_TRUE(peaks.scan(frames, 3, 3));
    ASSERT_TRUE(peaks.scan(frames + 9, 2, 3));
    ASSERT_TRUE(peaks.finish());
    ASSERT_EQ(peaks.size(), 3u);
    ASSERT_EQ(peaks.channels(), 3u);
    EXPECT_EQ(peaks.channelPeak(0), 0.9f);
    EXPECT_EQ(peaks.channelPeak(1), 0.7f);
    EXPECT_EQ(peaks.channelPeak(2), 0.3f);
    EXPECT_EQ(peaks.peak(0), 0.9f);
    EXPECT_EQ(peaks.peak(1), 0.7f);
    EXPECT_EQ(peaks.peak(2), 0.3f);
    EXPECT_EQ(peaks.maximum(), 0.9f);
}

TEST_F(ReportEntryTest, AFailureLeavesTheReportUntouched)
{
    ProgrammeMeasurement report;
    report.integrated = 7.0;
    EXPECT_NE(MeasureProgramme(dir_.file("missing.wav").string(), false, nullptr, nullptr, &report), 0);
    EXPECT_EQ(report.integrated, 7.0);
    EXPECT_EQ(report.series.size(), 0u);
    EXPECT_EQ(report.peaks.size(), 0u);
}

}  // namespace
