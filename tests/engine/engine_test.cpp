// The measurement of one file, on fixtures written by the tests.

#include "dsp/VectorKernels.h"
#include "engine/ExtAudioConvCallback.h"
#include "engine/Handles.h"
#include "services/NotificationCenter.h"
#include "support/Fixtures.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace fixtures;

namespace {

class EngineTest : public ::testing::Test {
protected:
    Reading MeasureWav(const std::string& name, int rate, int channels, const std::vector<float>& interleaved,
                       WavOptions options = {})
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
    MeasuredLoudness loudness;
    LoudnessSeries series;
    ASSERT_EQ(MeasureLoudness(path.string(), &loudness, &series), 0);
    ASSERT_EQ(series.size(), 73u);  // the last 70 ms make no step

    for (const std::size_t step : {3u, 29u, 50u, 72u}) {
        const MeterPtr meter(ebur128_init(2, kRate, EBUR128_MODE_S));
        ASSERT_NE(meter, nullptr);
        ASSERT_EQ(ebur128_add_frames_float(meter.get(), samples.data(), (step + 1) * kStep), EBUR128_SUCCESS);
        double momentary;
        double shortTerm;
        ASSERT_EQ(ebur128_loudness_momentary(meter.get(), &momentary), EBUR128_SUCCESS);
        ASSERT_EQ(ebur128_loudness_shortterm(meter.get(), &shortTerm), EBUR128_SUCCESS);
        EXPECT_NEAR(series.momentary(step), momentary, 1e-9) << step;
        if (step >= 29) {
            EXPECT_NEAR(series.shortTerm(step), shortTerm, 1e-9) << step;
        }
    }
}

std::vector<float> Steps(double amplitude, double stepDb)
{
    auto steps = Sine(1000.0, amplitude, 8.0, 48000);
    const auto louder = Sine(1000.0, amplitude * FromDb(stepDb), 8.0, 48000);
    steps.insert(steps.end(), louder.begin(), louder.end());
    return steps;
}

// Figures whose tenths lie either side of a half, so that only rounding to
// nearest reads them: truncating, or rounding down or up, reads another
// tenth on at least one of them. The range of two steady levels is their
// difference.
TEST_F(EngineTest, FiguresRoundToTheNearestTenth)
{
    struct RoundingCase {
        const char* what;
        int rate;
        std::vector<float> samples;
        double il;
        double lra;
        float tp;
    };
    const RoundingCase cases[] = {
        // IL -9.094, TP -6.09.
        {"sine", 48000, Sine(1000.0, 0.496, 5.0, 48000), -9.1, 0.0, -6.1f},
        // IL -18.824, LRA 6.270, TP -13.73.
        {"steps up 6.27 dB", 48000, Steps(0.1, 6.27), -18.8, 6.3, -13.7f},
        // IL -18.856, LRA 6.230, TP -13.77.
        {"steps up 6.23 dB", 48000, Steps(0.1, 6.23), -18.9, 6.2, -13.8f},
        // At 192 kHz the true peak is this largest sample: 200 log10 of it is
        // -139.4999995 in double, -139.5 once narrowed to float, and rintf
        // takes that to -140 (ties to even).
        {"peak narrowed", 192000, Sine(1000.0, 0.20067811012268066, 5.0, 192000), -17.0, 0.0, -14.0f},
        // -138.5000043 in double, -138.5 in float: a tie, which goes to the
        // even -138.
        {"peak narrowed to a tie", 192000, Sine(1000.0, 0.20300184190273285, 5.0, 192000), -16.9, 0.0,
         -13.8f},
    };
    for (const RoundingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Reading r = MeasureWav("rounding.wav", c.rate, 1, c.samples);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.il, c.il);
        EXPECT_EQ(r.lra, c.lra);
        EXPECT_EQ(r.tp, c.tp);
    }
}

struct QuarterRateCase {
    int rate;
    double phaseDegrees;
    double amplitude;
    float tp;
};

std::ostream& operator<<(std::ostream& out, const QuarterRateCase& c)
{
    return out << c.rate << " Hz, " << c.phaseDegrees << " degrees";
}

class QuarterRateSineTest : public EngineTest, public ::testing::WithParamInterface<QuarterRateCase> {};

// A sine at a quarter of the rate, 90 degrees a sample. At a phase of 45
// degrees its crests fall halfway between samples: x4 and x2 see them, x1
// sees samples 3 dB lower. At 22.5 degrees the crests fall a quarter of the
// way: x4 sees them, x2 and x1 only points 0.7 dB lower.
TEST_P(QuarterRateSineTest, TruePeakSeesTheCrestsBetweenSamples)
{
    const auto [rate, phaseDegrees, amplitude, tp] = GetParam();
    auto samples = Sine(rate / 4.0, amplitude, 2.0, rate, phaseDegrees * std::numbers::pi / 180.0);
    FadeInOut(samples, static_cast<std::size_t>(rate) / 4);
    const Reading r = MeasureWav("quarter.wav", rate, 1, samples);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.tp, tp);
}

// x4 up to 48 kHz, x2 up to 96 kHz, x1 above.
INSTANTIATE_TEST_SUITE_P(Oversampling, QuarterRateSineTest,
                         ::testing::Values(QuarterRateCase{44100, 22.5, 0.5, -6.0f},
                                           QuarterRateCase{48000, 22.5, 0.5, -6.0f},
                                           QuarterRateCase{48000, 45.0, std::numbers::sqrt2, 3.0f},
                                           QuarterRateCase{96000, 22.5, 0.5, -6.7f},
                                           QuarterRateCase{96000, 45.0, std::numbers::sqrt2, 3.0f},
                                           QuarterRateCase{192000, 45.0, std::numbers::sqrt2, 0.0f}),
                         [](const auto& test) {
                             return std::to_string(test.param.rate) + "_at_" +
                                    std::to_string(static_cast<int>(test.param.phaseDegrees * 10));
                         });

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

// The loud part comes last, on the first or the last channel: every sample of
// every frame is scanned.
TEST_F(EngineTest, PeakIsScannedOverEveryChannel)
{
    constexpr int kRate = 44100;
    const auto tone = Sine(440.0, 0.1, 1.0, kRate);
    for (std::size_t loudest = 0; loudest < 8; loudest += 7) {
        std::vector<std::vector<float>> channels(8, tone);
        auto swell = Sine(440.0, 0.1, 0.75, kRate);
        const auto loud = Sine(440.0, 0.5, 0.25, kRate, 2.0 * std::numbers::pi * 440.0 * 0.75);
        swell.insert(swell.end(), loud.begin(), loud.end());
        channels[loudest] = swell;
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
    ::testing::Values(
        RoleCase{"unnamed 4, fourth", 4, 0, 3, NAN}, RoleCase{"unnamed 5, fourth is Ls", 5, 0, 3, 1.5},
        RoleCase{"unnamed 5, fifth is Rs", 5, 0, 4, 1.5}, RoleCase{"unnamed 6, third is C", 6, 0, 2, 0.0},
        RoleCase{"unnamed 6, fourth", 6, 0, 3, NAN}, RoleCase{"unnamed 6, fifth is Ls", 6, 0, 4, 1.5},
        RoleCase{"unnamed 6, sixth is Rs", 6, 0, 5, 1.5}, RoleCase{"unnamed 7, seventh", 7, 0, 6, NAN},
        RoleCase{"quad, back left", 4, 0x33, 2, 1.5}, RoleCase{"quad, back right", 4, 0x33, 3, 1.5},
        RoleCase{"5.0 side, left", 5, 0x607, 3, 1.5}, RoleCase{"5.0 side, right", 5, 0x607, 4, 1.5},
        RoleCase{"5.1 centre", 6, 0x3F, 2, 0.0}, RoleCase{"7.1 side left", 8, 0x63F, 6, 1.5},
        RoleCase{"7.1 side right", 8, 0x63F, 7, 1.5}, RoleCase{"7.1 back left", 8, 0x63F, 4, 0.0},
        RoleCase{"7.1 back right", 8, 0x63F, 5, 0.0}, RoleCase{"7.1 LFE", 8, 0x63F, 3, NAN},
        RoleCase{"6.1 back centre", 7, 0x70F, 4, 0.0},
        RoleCase{"5.1 and front left of centre", 7, 0x7F, 6, 0.0},
        RoleCase{"5.1 and top front left", 7, 0x103F, 6, 0.0},
        RoleCase{"5.1 and top back left", 7, 0x803F, 6, 0.0}),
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
        MeasuredLoudness loudness{1.0, {2.0, 3.0, 4.0}, 5.0f};
        EXPECT_NE(MeasureLoudness(dir_.file(name).string(), &loudness, &series), 0) << name;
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

// A format that cannot be measured never reaches the meter. Below 5226 Hz
// the K-weighting misreads a 997 Hz tone by more than 0.1 LU (and below
// 3362 Hz it is unstable); libebur128 takes up to 2822400 Hz and 64 channels.
TEST_F(EngineTest, FormatsThatCannotBeMeasuredFail)
{
    struct FormatCase {
        int rate;
        int channels;
        AudioStatus status;
    };
    for (const auto [rate, channels, status] :
         {FormatCase{100, 1, kAudioErr_UnsupportedSampleRate},
          FormatCase{3300, 1, kAudioErr_UnsupportedSampleRate},
          FormatCase{5225, 1, kAudioErr_UnsupportedSampleRate}, FormatCase{5226, 1, 0},
          FormatCase{2822400, 1, 0}, FormatCase{2822401, 1, kAudioErr_UnsupportedSampleRate},
          FormatCase{8000, 64, 0}, FormatCase{8000, 65, kAudioErr_UnsupportedChannelCount}}) {
        const auto tone = Sine(1.0, 0.5, 2.0, rate);
        std::vector<float> frames;
        for (const float sample : tone) {
            frames.insert(frames.end(), static_cast<std::size_t>(channels), sample);
        }
        const Reading r = MeasureWav("format.wav", rate, channels, frames);
        EXPECT_EQ(r.status, status) << rate << " Hz, " << channels << " channels";
    }
}

// From the lowest rate measured up, a -20 dBFS 997 Hz tone reads its
// K-weighted loudness, -23.0 LUFS, within 0.1 LU, and every figure is finite.
TEST_F(EngineTest, LowRatesReadTheReferenceToneWithinATenth)
{
    for (const int rate : {5226, 6000, 8000, 11025, 16000, 48000}) {
        const Reading r = MeasureWav("tone.wav", rate, 1, Sine(997.0, 0.1, 6.0, rate));
        ASSERT_EQ(r.status, 0) << rate;
        EXPECT_NEAR(r.il, -23.0, 0.1 + 1e-9) << rate << " Hz";
        EXPECT_EQ(r.lra, 0.0) << rate << " Hz";
        EXPECT_TRUE(std::isfinite(r.tp)) << rate << " Hz";
    }
}

// A finite sample gives a finite true peak, or is damage: the loudest float
// that can be audio, just under 2^64 (+385.3 dBFS), reads a finite peak; one
// near the float's limit, which oversampling in single precision would take
// to infinity, fails the file.
TEST_F(EngineTest, HugeSamplesReadAFinitePeakOrFail)
{
    auto samples = Sine(1000.0, 0.5, 1.0, 48000);
    samples[24000] = std::nextafter(0x1p64f, 0.0f);
    const Reading loud = MeasureWav("loud.wav", 48000, 1, samples);
    ASSERT_EQ(loud.status, 0);
    EXPECT_TRUE(std::isfinite(loud.il));
    EXPECT_GE(loud.tp, 385.3f);
    EXPECT_LT(loud.tp, 400.0f);

    samples[24000] = 2e38f;
    const Reading huge = MeasureWav("huge.wav", 48000, 1, samples);
    EXPECT_EQ(huge.status, kAudioFileErr_DamagedData);
    EXPECT_TRUE(huge.untouched());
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

// The percentages posted since the last call, from an observer registered
// once for the whole process, as registrations last.
std::vector<float> TakeProgressShown()
{
    struct Observer {
        std::vector<float> shown;
        void progressUpdate(const Notification& notification)
        {
            shown.push_back(static_cast<CFNumberRef>(notification.object())->floatValue());
        }
    };
    static Observer observer;
    static const bool registered = NotificationCenter::defaultCenter().addObserver(
        &observer, &Observer::progressUpdate, kProgressNotification, nullptr);
    EXPECT_TRUE(registered);
    return std::exchange(observer.shown, {});
}

// The converter's input callback called on its own, as the converter calls
// it, on a file, a meter and a converter of the kinds ExtAudioReader makes.
class CallbackTest : public EngineTest {
protected:
    // Opens a 48 kHz mono fixture holding samples and sets its client format.
    void Open(const std::vector<float>& samples)
    {
        const auto path = dir_.file("callback.wav");
        WriteWav(path, kRate, 1, samples);
        ASSERT_EQ(OpenFile(path.string(), &file_), 0);
        const auto format = InterleavedFloat32Format(kRate, 1);
        ASSERT_EQ(ExtAudioFileSetProperty(file_.get(), kExtAudioFileProperty_ClientDataFormat, sizeof format,
                                          &format),
                  0);
        AudioConverterRef converter = nullptr;
        ASSERT_EQ(AudioConverterNew(&format, &format, &converter), 0);
        converter_.reset(converter);
        ASSERT_EQ(CreateMeter(file_.get(), kRate, 1, false, &meter_), 0);
        TakeProgressShown();
    }

    ExtAudioConvContext Context(std::vector<float>& input, std::uint32_t capacityFrames,
                                std::uint64_t framesRead, std::int64_t lengthFrames)
    {
        return {file_.get(),  input.data(), capacityFrames * 4,
                meter_.get(), framesRead,   lengthFrames,
                &recorder_,   nullptr,      nullptr,
                true,         0.0f};
    }

    static constexpr int kRate = 48000;
    FilePtr file_;
    ConverterPtr converter_;
    MeterPtr meter_;
    SeriesRecorder recorder_{kRate};
};

// Each call reads no more than the input buffer holds, however much is asked
// for; the last read delivers what is left, and the read at the end none.
// Every read is counted, metered and supplied exactly, and posts once.
TEST_F(CallbackTest, SuppliesWhatFitsAndPostsAfterEveryRead)
{
    // A tone that swells, so that a frame missed or metered twice shows.
    auto tone = Sine(1000.0, 1.0, 1.0, kRate);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] *= static_cast<float>(0.1 + 0.8 * static_cast<double>(i) / static_cast<double>(tone.size()));
    }
    Open(tone);
    constexpr std::uint32_t kCapacity = 20000;
    std::vector<float> input(tone.size());  // room beyond the capacity stated, should it be read past
    ExtAudioConvContext context = Context(input, kCapacity, 0, static_cast<std::int64_t>(tone.size()));

    std::vector<float> supplied;
    std::vector<std::uint32_t> counts;
    for (int call = 0; call < 4; ++call) {
        std::uint32_t frames = 30000;
        AudioBufferList list{1, {{1, 0, nullptr}}};
        ASSERT_EQ(ExtAudioConvCallback(converter_.get(), &frames, &list, nullptr, &context), 0);
        counts.push_back(frames);
        EXPECT_EQ(list.mBuffers[0].mDataByteSize, frames * 4);
        if (frames > 0) {
            EXPECT_EQ(list.mBuffers[0].mData, input.data());
            supplied.insert(supplied.end(), input.begin(), input.begin() + frames);
        }
    }
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{20000, 20000, 8000, 0}));
    EXPECT_EQ(context.framesRead, tone.size());
    EXPECT_EQ(supplied, tone);
    // The swell's last frames are its loudest: the sample peak is theirs.
    EXPECT_EQ(context.samplePeak, ScanPeak(tone.data(), tone.size(), 0.0f));
    EXPECT_GT(context.samplePeak, ScanPeak(tone.data(), 40000, 0.0f));
    const float third = static_cast<float>(100.0 * 20000 / 48000);
    const float twoThirds = static_cast<float>(100.0 * 40000 / 48000);
    EXPECT_EQ(TakeProgressShown(), (std::vector<float>{third, twoThirds, 100.0f, 100.0f}));

    MeterPtr reference;
    ASSERT_EQ(CreateMeter(file_.get(), kRate, 1, false, &reference), 0);
    ASSERT_EQ(ebur128_add_frames_float(reference.get(), tone.data(), tone.size()), EBUR128_SUCCESS);
    double metered;
    double expected;
    ASSERT_EQ(ebur128_loudness_global(meter_.get(), &metered), EBUR128_SUCCESS);
    ASSERT_EQ(ebur128_loudness_global(reference.get(), &expected), EBUR128_SUCCESS);
    EXPECT_EQ(metered, expected);
    EXPECT_EQ(recorder_.series().size(), 10u);
}

// A stated length is seldom exact: the percentage never passes 100, and the
// read that finds the end shows 100 wherever a length is known. Where none
// is (0), no percentage is finite, the end's neither.
TEST_F(CallbackTest, ProgressNeverPassesOneHundredAndEndsThere)
{
    // The length the file is said to have; what three reads of 24000 frames
    // of its 48000 show: two pieces, then the end.
    const struct {
        std::int64_t length;
        std::vector<float> shown;
    } cases[] = {{48000, {50.0f, 100.0f, 100.0f}},
                 {24000, {100.0f, 100.0f, 100.0f}},
                 {96000, {25.0f, 50.0f, 100.0f}},
                 {0, {HUGE_VALF, HUGE_VALF, HUGE_VALF}}};
    for (const auto& c : cases) {
        Open(Sine(1000.0, 0.5, 1.0, kRate));
        std::vector<float> input(24000);
        ExtAudioConvContext context = Context(input, 24000, 0, c.length);
        for (int read = 0; read < 3; ++read) {
            std::uint32_t frames = 24000;
            AudioBufferList supplied{1, {{1, 0, nullptr}}};
            EXPECT_EQ(ExtAudioConvCallback(converter_.get(), &frames, &supplied, nullptr, &context), 0);
            EXPECT_EQ(frames, read < 2 ? 24000u : 0u);
        }
        EXPECT_EQ(TakeProgressShown(), c.shown) << "length " << c.length;
    }
}

// A call that asks for no frames reads none, and is not the end: it shows
// how far the file has been read.
TEST_F(CallbackTest, ACallForNoFramesIsNotTheEnd)
{
    Open(Sine(1000.0, 0.5, 1.0, kRate));
    std::vector<float> input(24000);
    ExtAudioConvContext context = Context(input, 24000, 0, kRate);
    for (const std::uint32_t asked : {24000u, 0u, 24000u, 0u, 24000u}) {
        std::uint32_t frames = asked;
        AudioBufferList supplied{1, {{1, 0, nullptr}}};
        EXPECT_EQ(ExtAudioConvCallback(converter_.get(), &frames, &supplied, nullptr, &context), 0);
    }
    EXPECT_EQ(TakeProgressShown(), (std::vector<float>{50.0f, 50.0f, 100.0f, 100.0f, 100.0f}));
}

// Progress counts frames in 64 bits: past 2^32 frames (6.2 hours at 192 kHz)
// the percentage keeps rising instead of falling back towards 0.
TEST_F(CallbackTest, ProgressCountsFramesInSixtyFourBits)
{
    Open(Sine(1000.0, 0.5, 1.0, kRate));
    std::vector<float> input(kRate);
    constexpr std::uint64_t kAlmostFour = (std::uint64_t{1} << 32) - 24000;
    ExtAudioConvContext context =
        Context(input, kRate, kAlmostFour, static_cast<std::int64_t>(kAlmostFour + kRate));
    std::uint32_t frames = kRate;
    AudioBufferList supplied{1, {{1, 0, nullptr}}};
    EXPECT_EQ(ExtAudioConvCallback(converter_.get(), &frames, &supplied, nullptr, &context), 0);
    EXPECT_EQ(frames, 48000u);
    EXPECT_EQ(context.framesRead, kAlmostFour + kRate);
    EXPECT_EQ(TakeProgressShown(), std::vector<float>{100.0f});
}

}  // namespace
