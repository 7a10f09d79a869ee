// The measurement of one file, on fixtures written by the tests.

#include "Fixtures.h"
#include "Measure.h"
#include "NotificationCenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <string>

using namespace fixtures;

namespace {

class EngineTest : public ::testing::Test {
protected:
    Reading MeasureWav(const std::string& name, int rate, int channels,
                       const std::vector<float>& interleaved, WavOptions options = {})
    {
        const auto path = dir_.file(name);
        WriteWav(path, rate, channels, interleaved, options);
        return Measure(path);
    }

    TempDir dir_;
};

std::vector<float> Silent(double seconds, int rate)
{
    return std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.0f);
}

TEST_F(EngineTest, DigitalSilenceReadsMinusInfinityAndNoRange)
{
    const auto silence = Silent(5.0, 48000);
    const Reading r = MeasureWav("silence.wav", 48000, 2, Interleave({silence, silence}));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.il, -INFINITY);
    EXPECT_EQ(r.lra, 0.0);
    EXPECT_EQ(r.tp, -INFINITY);
}

TEST_F(EngineTest, FilesTooShortForTheGates)
{
    // Under one 400 ms block there is no integrated loudness.
    const auto blip = Sine(1000.0, 0.5, 0.3, 48000);
    const Reading shortest = MeasureWav("blip.wav", 48000, 1, blip);
    ASSERT_EQ(shortest.status, 0);
    EXPECT_EQ(shortest.il, -INFINITY);
    EXPECT_NEAR(shortest.tp, -6.0, 0.1);

    // Under two 3 s short-term blocks, which come every 100 ms, there is no
    // range: 18 dB up halfway through 2.9 s or 3 s reads none, through 3.1 s
    // it does.
    for (const auto& [loudSeconds, ranged] : {std::pair{1.4, false}, {1.5, false}, {1.6, true}}) {
        auto stepped = Sine(1000.0, 0.1, 1.5, 48000);
        const auto loud = Sine(1000.0, 0.8, loudSeconds, 48000);
        stepped.insert(stepped.end(), loud.begin(), loud.end());
        const Reading r = MeasureWav("stepped.wav", 48000, 1, stepped);
        ASSERT_EQ(r.status, 0);
        EXPECT_TRUE(std::isfinite(r.il));
        EXPECT_EQ(r.lra > 0.0, ranged) << 1.5 + loudSeconds << " s: " << r.lra;
    }
}

// The series holds the meter's loudness after each whole 100 ms: what
// libebur128 itself reads for the 400 ms and the 3 s that end there, had it
// been given the file up to that point in one piece.
TEST_F(EngineTest, SeriesHoldsTheMetersLoudnessEvery100ms)
{
    constexpr int kRate = 44100;
    constexpr std::size_t kStep = kRate / 10;
    const auto left = Sine(997.0, 0.3, 7.37, kRate);
    auto right = Sine(3000.0, 0.05, 7.37, kRate);
    for (std::size_t i = 0; i < right.size(); ++i) {
        right[i] *= static_cast<float>(1.0 + std::sin(static_cast<double>(i) / 9000.0));
    }
    const auto samples = Interleave({left, right});
    const auto path = dir_.file("varying.wav");
    WriteWav(path, kRate, 2, samples);
    ExtAudioLoudness loudness;
    LoudnessSeries series;
    ASSERT_EQ(ExtAudioMeasure(path.string(), &loudness, &series), 0);
    ASSERT_EQ(series.size(), 73u);  // the last 70 ms make no step

    for (const std::size_t step : {3u, 29u, 50u, 72u}) {
        ebur128_state* meter = ebur128_init(2, kRate, EBUR128_MODE_S);
        ASSERT_NE(meter, nullptr);
        ASSERT_EQ(ebur128_add_frames_float(meter, samples.data(), (step + 1) * kStep), EBUR128_SUCCESS);
        double momentary;
        double shortTerm;
        ASSERT_EQ(ebur128_loudness_momentary(meter, &momentary), EBUR128_SUCCESS);
        ASSERT_EQ(ebur128_loudness_shortterm(meter, &shortTerm), EBUR128_SUCCESS);
        ebur128_destroy(&meter);
        EXPECT_NEAR(series.momentary(step), momentary, 1e-9) << step;
        if (step >= 29) {
            EXPECT_NEAR(series.shortTerm(step), shortTerm, 1e-9) << step;
        }
    }
}

struct QuarterRateCase {
    int rate;
    float lowest;
    float highest;
};

std::ostream& operator<<(std::ostream& out, const QuarterRateCase& c)
{
    return out << c.rate << " Hz";
}

class QuarterRateSineTest : public EngineTest, public ::testing::WithParamInterface<QuarterRateCase> {};

// Samples +1 +1 -1 -1: a sine at a quarter of the rate whose crests, 3 dB over
// full scale, fall between the samples. x4 and x2 see them; x1 sees the samples.
TEST_P(QuarterRateSineTest, TruePeakSeesTheCrestsBetweenSamples)
{
    const auto [rate, lowest, highest] = GetParam();
    std::vector<float> samples(static_cast<std::size_t>(rate) * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = (i % 4) < 2 ? 1.0f : -1.0f;
    }
    FadeInOut(samples, static_cast<std::size_t>(rate) / 4);
    const Reading r = MeasureWav("quarter.wav", rate, 1, samples);
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(r.tp, lowest);
    EXPECT_LE(r.tp, highest);
}

INSTANTIATE_TEST_SUITE_P(Oversampling, QuarterRateSineTest,
                         ::testing::Values(QuarterRateCase{48000, 2.8f, 3.0f},
                                           QuarterRateCase{96000, 2.8f, 3.0f},
                                           QuarterRateCase{192000, 0.0f, 0.0f}),
                         [](const auto& test) { return std::to_string(test.param.rate); });

TEST_F(EngineTest, MonoReadsThreeDecibelsBelowTheSameSignalOnBothChannels)
{
    const auto tone = Sine(997.0, 0.25, 5.0, 44100);
    const Reading mono = MeasureWav("mono.wav", 44100, 1, tone);
    const Reading stereo = MeasureWav("stereo.wav", 44100, 2, Interleave({tone, tone}));
    ASSERT_EQ(mono.status, 0);
    ASSERT_EQ(stereo.status, 0);
    EXPECT_NEAR(stereo.il - mono.il, 3.0, 0.1);
    EXPECT_EQ(stereo.tp, mono.tp);
}

// 5.1 in its usual order, with and without a name for each channel: the LFE
// changes no loudness figure but counts for the peak.
TEST_F(EngineTest, LfeIsNotMeasuredButCountsForThePeak)
{
    constexpr int kRate = 48000;
    const auto tone = Sine(1000.0, 0.1, 5.0, kRate);
    const auto rumble = Sine(50.0, 0.9, 5.0, kRate);
    const auto silence = Silent(5.0, kRate);
    const auto quiet = Interleave({tone, tone, tone, silence, tone, tone});
    const auto loud = Interleave({tone, tone, tone, rumble, tone, tone});
    for (const std::uint32_t mask : {0u, 0x3Fu}) {
        SCOPED_TRACE(mask);
        const Reading without = MeasureWav("quiet.wav", kRate, 6, quiet, {SampleFormat::Float32, mask});
        const Reading with = MeasureWav("loud.wav", kRate, 6, loud, {SampleFormat::Float32, mask});
        ASSERT_EQ(without.status, 0);
        ASSERT_EQ(with.status, 0);
        EXPECT_EQ(with.il, without.il);
        EXPECT_EQ(with.lra, without.lra);
        EXPECT_NEAR(without.tp, -20.0, 0.1);
        EXPECT_NEAR(with.tp, -0.9, 0.1);
    }
}

TEST_F(EngineTest, PeakIsScannedOverEveryChannel)
{
    constexpr int kRate = 44100;
    const auto tone = Sine(440.0, 0.1, 1.0, kRate);
    for (std::size_t loudest = 0; loudest < 8; loudest += 7) {
        std::vector<std::vector<float>> channels(8, tone);
        channels[loudest] = Sine(440.0, 0.5, 1.0, kRate);
        const Reading r = MeasureWav("eight.wav", kRate, 8, Interleave(channels));
        ASSERT_EQ(r.status, 0);
        EXPECT_NEAR(r.tp, -6.0, 0.1) << "loudest channel " << loudest;
    }
}

// A tone on one channel only, read against the same tone on the front left.
struct RoleCase {
    const char* layout;
    int channels;
    std::uint32_t mask;  // 0: no names, the order alone decides
    int channel;
    double expectedGain;  // dB over the front left; NaN when not measured
};

std::ostream& operator<<(std::ostream& out, const RoleCase& c)
{
    return out << c.layout;
}

class ChannelRoleTest : public EngineTest, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(ChannelRoleTest, ToneReadsWithTheWeightOfItsRole)
{
    const RoleCase c = GetParam();
    constexpr int kRate = 48000;
    const auto tone = Sine(1000.0, 0.1, 5.0, kRate);
    const auto silence = Silent(5.0, kRate);
    std::vector<std::vector<float>> reference(static_cast<std::size_t>(c.channels), silence);
    reference[0] = tone;
    std::vector<std::vector<float>> probe(static_cast<std::size_t>(c.channels), silence);
    probe[static_cast<std::size_t>(c.channel)] = tone;
    const WavOptions options{SampleFormat::Float32, c.mask};
    const Reading left = MeasureWav("left.wav", kRate, c.channels, Interleave(reference), options);
    const Reading r = MeasureWav("probe.wav", kRate, c.channels, Interleave(probe), options);
    ASSERT_EQ(left.status, 0);
    ASSERT_EQ(r.status, 0);
    if (std::isnan(c.expectedGain)) {
        EXPECT_EQ(r.il, -INFINITY);
    } else {
        EXPECT_NEAR(r.il - left.il, c.expectedGain, 0.1);
    }
}

// 1.41 is +1.5 dB: the surround weight for channels at 60 to 120 degrees.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ChannelRoleTest,
    ::testing::Values(RoleCase{"unnamed 4, fourth", 4, 0, 3, NAN},
                      RoleCase{"unnamed 5, fourth is Ls", 5, 0, 3, 1.5},
                      RoleCase{"unnamed 5, fifth is Rs", 5, 0, 4, 1.5},
                      RoleCase{"unnamed 6, fourth", 6, 0, 3, NAN},
                      RoleCase{"unnamed 6, fifth is Ls", 6, 0, 4, 1.5},
                      RoleCase{"unnamed 7, seventh", 7, 0, 6, NAN},
                      RoleCase{"quad, back left", 4, 0x33, 2, 1.5},
                      RoleCase{"5.0 side, right", 5, 0x607, 4, 1.5},
                      RoleCase{"5.1 centre", 6, 0x3F, 2, 0.0},
                      RoleCase{"7.1 side left", 8, 0x63F, 6, 1.5},
                      RoleCase{"7.1 back left", 8, 0x63F, 4, 0.0},
                      RoleCase{"7.1 LFE", 8, 0x63F, 3, NAN}),
    [](const auto& test) {
        std::string name = test.param.layout;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// The converter pulls its input in large pieces, so when the last frame has
// been read it still holds seconds of oversampled output. That output is
// scanned too.
TEST_F(EngineTest, PeakInTheLastSecondIsRead)
{
    constexpr int kRate = 44100;
    auto samples = Sine(1000.0, 0.01, 9.5, kRate);
    const auto burst = Sine(1000.0, 0.9, 0.5, kRate);
    samples.insert(samples.end(), burst.begin(), burst.end());
    const Reading r = MeasureWav("late.wav", kRate, 1, samples);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.tp, -0.9, 0.1);
}

TEST_F(EngineTest, UnreadableFilesFailAndLeaveTheOutputsUntouched)
{
    std::ofstream(dir_.file("empty.wav"));
    std::ofstream(dir_.file("text.wav")) << "This is not audio at all, just some words.\n";
    std::filesystem::create_directory(dir_.file("folder.wav"));
    for (const char* name : {"missing.wav", "empty.wav", "text.wav", "folder.wav"}) {
        const Reading r = Measure(dir_.file(name));
        EXPECT_NE(r.status, 0) << name;
        EXPECT_TRUE(r.untouched()) << name;
        LoudnessSeries series;
        ASSERT_TRUE(series.append(1.0));
        ExtAudioLoudness loudness{1.0, {2.0, 3.0, 4.0}, 5.0f};
        EXPECT_NE(ExtAudioMeasure(dir_.file(name).string(), &loudness, &series), 0) << name;
        EXPECT_EQ(series.size(), 1u) << name;
        EXPECT_EQ(loudness.integrated, 1.0) << name;
    }
}

TEST_F(EngineTest, WavCutShortIsMeasuredOverWhatItHolds)
{
    const auto tone = Sine(1000.0, 0.5, 4.0, 48000);
    const auto whole = dir_.file("whole.wav");
    WriteWav(whole, 48000, 1, tone);
    const auto cut = dir_.file("cut.wav");
    std::filesystem::copy_file(whole, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2 + 1);
    const Reading r = Measure(cut);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.il, Measure(whole).il, 0.1);
    // The tone stops dead where the file is cut, and rings a little there.
    EXPECT_GE(r.tp, -6.0f);
    EXPECT_LE(r.tp, -5.5f);
}

// libebur128 takes 16 Hz to 2822400 Hz and 1 to 64 channels; other formats
// never reach it.
TEST_F(EngineTest, FormatsTheMeterCannotTakeFail)
{
    struct FormatCase {
        int rate;
        int channels;
        bool measured;
    };
    for (const auto [rate, channels, measured] :
         {FormatCase{4, 1, false}, FormatCase{15, 1, false}, FormatCase{16, 1, true},
          FormatCase{2822400, 1, true}, FormatCase{2822401, 1, false}, FormatCase{8000, 64, true},
          FormatCase{8000, 65, false}}) {
        const auto tone = Sine(1.0, 0.5, 2.0, rate);
        std::vector<float> frames;
        for (const float sample : tone) {
            frames.insert(frames.end(), static_cast<std::size_t>(channels), sample);
        }
        const Reading r = MeasureWav("format.wav", rate, channels, frames);
        EXPECT_EQ(r.status == 0, measured) << rate << " Hz, " << channels << " channels";
    }
}

TEST_F(EngineTest, PathIsBytesNotText)
{
    const auto tone = Sine(1000.0, 0.5, 1.0, 48000);
    const auto path = dir_.file("caf\xE9\xFF.wav");  // Latin-1, not UTF-8
    WriteWav(path, 48000, 1, tone);
    const Reading r = Measure(path);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.tp, -6.0, 0.1);
}

// Progress counts frames in 64 bits: past 2^32 frames (6.2 hours at 192 kHz)
// the percentage keeps rising instead of falling back towards 0.
TEST_F(EngineTest, ProgressCountsFramesInSixtyFourBits)
{
    struct Observer {
        std::vector<float> shown;
        void progressUpdate(const Notification& notification)
        {
            shown.push_back(static_cast<CFNumberRef>(notification.object())->floatValue());
        }
    };
    // Registrations last for the whole process.
    static Observer observer;
    static const bool registered = (NotificationCenter::defaultCenter().addObserver(
                                        &observer, &Observer::progressUpdate, kProgressNotification, nullptr),
                                    true);
    ASSERT_TRUE(registered);
    observer.shown.clear();

    const auto path = dir_.file("a.wav");
    WriteWav(path, 48000, 1, Sine(1000.0, 0.5, 1.0, 48000));
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.string(), kCFURLPOSIXPathStyle, false);
    ExtAudioFileRef file = nullptr;
    ASSERT_EQ(ExtAudioFileOpenURL(url, &file), 0);
    CFRelease(url);
    AudioStreamBasicDescription format;
    std::uint32_t size = sizeof format;
    ASSERT_EQ(ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileDataFormat, &size, &format), 0);
    ASSERT_EQ(ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat, sizeof format, &format), 0);
    AudioConverterRef converter = nullptr;
    ASSERT_EQ(AudioConverterNew(&format, &format, &converter), 0);
    ebur128_state* meter = ebur128_init(1, 48000, EBUR128_MODE_I);
    std::vector<float> input(48000);

    constexpr std::uint64_t kAlmostFour = (std::uint64_t{1} << 32) - 24000;
    SeriesRecorder recorder(48000);
    ExtAudioConvContext context{file, input.data(), 48000 * 4, meter, kAlmostFour,
                                static_cast<std::int64_t>(kAlmostFour + 48000), &recorder, nullptr, nullptr};
    std::uint32_t frames = 48000;
    AudioBufferList supplied{1, {{1, 0, nullptr}}};
    EXPECT_EQ(ExtAudioConvCallback(converter, &frames, &supplied, nullptr, &context), 0);
    EXPECT_EQ(frames, 48000u);
    EXPECT_EQ(context.framesRead, kAlmostFour + 48000);
    ASSERT_EQ(observer.shown.size(), 1u);
    EXPECT_EQ(observer.shown[0], 100.0f);

    ebur128_destroy(&meter);
    AudioConverterDispose(converter);
    ExtAudioFileDispose(file);
}

}  // namespace
