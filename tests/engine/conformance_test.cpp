// The minimum requirements of EBU Tech 3341 (loudness, true peak) and EBU
// Tech 3342 (loudness range), on tones synthesized at 44.1, 48, 96 and
// 192 kHz: the readings must not depend on the rate. The range is checked
// against FFmpeg's reading too.

#include "support/Fixtures.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

constexpr int kRates[] = {44100, 48000, 96000, 192000};

struct Level {
    double seconds;
    double dbfs;  // peak level of the 1 kHz sine on each channel
};

enum class Figure { Loudness, Range };

struct ToneCase {
    const char* name;
    std::vector<Level> levels;
    Figure figure;
    double expected;
    double tolerance;
};

std::ostream& operator<<(std::ostream& out, const ToneCase& c)
{
    return out << c.name;
}

// A 1 kHz stereo sine stepping through the levels, streamed to whatever
// reads path.
std::unique_ptr<WavStream> StreamSteps(const std::filesystem::path& path, int rate,
                                       const std::vector<Level>& levels)
{
    std::vector<std::pair<std::uint64_t, double>> ends;  // frame where each level ends
    std::uint64_t frames = 0;
    for (const Level& level : levels) {
        frames += static_cast<std::uint64_t>(std::llround(level.seconds * rate));
        ends.emplace_back(frames, FromDb(level.dbfs));
    }
    return std::make_unique<WavStream>(
        path, rate, 2, frames,
        [ends = std::move(ends), rate](std::uint64_t first, std::size_t count, float* out) {
            std::size_t segment = 0;
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint64_t frame = first + i;
                while (frame >= ends[segment].first) {
                    ++segment;
                }
                const double phase = 2.0 * std::numbers::pi * 1000.0 * static_cast<double>(frame) / rate;
                out[2 * i] = out[2 * i + 1] = static_cast<float>(ends[segment].second * std::sin(phase));
            }
        });
}

Reading MeasureSteps(const TempDir& dir, int rate, const std::vector<Level>& levels)
{
    const auto path = dir.file("steps.wav");
    const auto stream = StreamSteps(path, rate, levels);
    return Measure(path);
}

// FFmpeg's ebur128 filter, which also reads the range from blocks ten a
// second: its reading of a file, or NaN when it gives none.
double FfmpegRange(const std::filesystem::path& file, const TempDir& dir)
{
    const auto log = dir.file("ffmpeg.log");
    if (RunShell("ffmpeg -nostdin -nostats -i " + Quoted(file) + " -af ebur128 -f null - 2> " +
                 Quoted(log)) != 0) {
        return NAN;
    }
    std::ifstream in(log);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t at = text.rfind("LRA:");
    return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + 4, nullptr);
}

class ToneTest : public ::testing::TestWithParam<std::tuple<ToneCase, int>> {
protected:
    TempDir dir_;
};

TEST_P(ToneTest, ReadsWithinTolerance)
{
    const auto& [c, rate] = GetParam();
    const Reading r = MeasureSteps(dir_, rate, c.levels);
    ASSERT_EQ(r.status, 0);
    const double reading = c.figure == Figure::Loudness ? r.il : r.lra;
    EXPECT_NEAR(reading, c.expected, c.tolerance + 1e-9);
}

class RangeTest : public ToneTest {};

TEST_P(RangeTest, ReadsAsFfmpegDoes)
{
    const auto& [c, rate] = GetParam();
    // Without ffmpeg nothing would read the stream below.
    ASSERT_EQ(RunShell("ffmpeg -version > /dev/null 2>&1"), 0) << "ffmpeg is not installed";
    const Reading r = MeasureSteps(dir_, rate, c.levels);
    ASSERT_EQ(r.status, 0);
    const auto path = dir_.file("steps-for-ffmpeg.wav");
    const auto stream = StreamSteps(path, rate, c.levels);
    const double reference = FfmpegRange(path, dir_);
    ASSERT_FALSE(std::isnan(reference)) << "no reading from ffmpeg";
    EXPECT_NEAR(r.lra, reference, 0.2 + 1e-9);
}

const ToneCase kLoudnessCases[] = {
    {"3341_1", {{20, -23}}, Figure::Loudness, -23.0, 0.1},
    {"3341_2", {{20, -33}}, Figure::Loudness, -33.0, 0.1},
    {"3341_3", {{10, -36}, {60, -23}, {10, -36}}, Figure::Loudness, -23.0, 0.1},
    {"3341_4", {{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}}, Figure::Loudness, -23.0, 0.1},
    {"3341_5", {{20, -26}, {20.1, -20}, {20, -26}}, Figure::Loudness, -23.0, 0.1},
};

const ToneCase kRangeCases[] = {
    {"3342_1", {{20, -20}, {20, -30}}, Figure::Range, 10.0, 1.0},
    {"3342_2", {{20, -20}, {20, -15}}, Figure::Range, 5.0, 1.0},
    {"3342_3", {{20, -40}, {20, -20}}, Figure::Range, 20.0, 1.0},
    {"3342_4", {{20, -50}, {20, -35}, {20, -20}, {20, -35}, {20, -50}}, Figure::Range, 15.0, 1.0},
    // The range is read from 3 s blocks ten a second, so a short event counts
    // when more than 5 % of the blocks hold it, and not when fewer do, as near
    // the end of a programme. A burst of 40 ms at full scale over a tone at
    // -30 dBFS raises each block that holds it by
    // 10 log10((2.96 * 0.001 + 0.04) / (3 * 0.001)) = 11.6 dB. Near the end,
    // 3 of the 71 blocks of 10 s hold it, and 3 of the 571 of 60 s; in the
    // middle of 60 s, 30 of 571.
    {"burst_near_the_end_of_10s", {{9.7, -30}, {0.04, 0}, {0.26, -30}}, Figure::Range, 0.0, 0.1},
    {"burst_near_the_end_of_60s", {{59.7, -30}, {0.04, 0}, {0.26, -30}}, Figure::Range, 0.0, 0.1},
    {"burst_amid_60s", {{30, -30}, {0.04, 0}, {29.96, -30}}, Figure::Range, 11.6, 0.1},
};

std::string CaseName(const std::string& name, int rate)
{
    return name + "_at_" + std::to_string(rate);
}

std::string ToneCaseName(const ::testing::TestParamInfo<std::tuple<ToneCase, int>>& test)
{
    return CaseName(std::get<0>(test.param).name, std::get<1>(test.param));
}

INSTANTIATE_TEST_SUITE_P(Loudness, ToneTest,
                         ::testing::Combine(::testing::ValuesIn(kLoudnessCases), ::testing::ValuesIn(kRates)),
                         ToneCaseName);
INSTANTIATE_TEST_SUITE_P(Range, ToneTest,
                         ::testing::Combine(::testing::ValuesIn(kRangeCases), ::testing::ValuesIn(kRates)),
                         ToneCaseName);
INSTANTIATE_TEST_SUITE_P(Range, RangeTest,
                         ::testing::Combine(::testing::ValuesIn(kRangeCases), ::testing::ValuesIn(kRates)),
                         ToneCaseName);

class LoudEndingTest : public ::testing::TestWithParam<int> {
protected:
    TempDir dir_;
};

// A 10 s programme whose last half second is 30 dB louder: the five blocks
// that hold it stand 3 LU apart from one another, and where the 95th
// percentile falls among them decides the range.
TEST_P(LoudEndingTest, RangeReadsAsFfmpegDoes)
{
    const int rate = GetParam();
    auto tone = Sine(1000.0, FromDb(-40.0), 9.5, rate);
    const auto loud = Sine(1000.0, FromDb(-10.0), 0.5, rate);
    tone.insert(tone.end(), loud.begin(), loud.end());
    const auto path = dir_.file("ending.wav");
    WriteWav(path, rate, 2, Interleave({tone, tone}));
    const Reading r = Measure(path);
    ASSERT_EQ(r.status, 0);
    const double reference = FfmpegRange(path, dir_);
    ASSERT_FALSE(std::isnan(reference)) << "no reading from ffmpeg";
    EXPECT_NEAR(r.lra, reference, 0.5 + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Rates, LoudEndingTest, ::testing::ValuesIn(kRates),
                         [](const auto& test) { return std::to_string(test.param); });

// Case 6: five channels, L R C Ls Rs, with no channel names in the file; and
// the same with the names a WAVE_FORMAT_EXTENSIBLE mask gives them.
class FiveChannelTest : public ::testing::TestWithParam<int> {
protected:
    TempDir dir_;
};

TEST_P(FiveChannelTest, Tech3341Case6ReadsMinus23)
{
    const int rate = GetParam();
    const double levels[] = {-28.0, -28.0, -24.0, -30.0, -30.0};
    std::vector<std::vector<float>> channels;
    for (const double level : levels) {
        channels.push_back(Sine(1000.0, FromDb(level), 20.0, rate));
    }
    const auto samples = Interleave(channels);
    for (const std::uint32_t mask : {0u, 0x607u}) {
        const auto path = dir_.file("five.wav");
        WriteWav(path, rate, 5, samples, {SampleFormat::Float32, mask});
        const Reading r = Measure(path);
        ASSERT_EQ(r.status, 0);
        EXPECT_NEAR(r.il, -23.0, 0.1 + 1e-9) << "mask " << mask;
        std::filesystem::remove(path);
    }
}

INSTANTIATE_TEST_SUITE_P(Tech3341, FiveChannelTest, ::testing::ValuesIn(kRates),
                         [](const auto& test) { return std::to_string(test.param); });

// Cases 15 to 19: sines whose crests fall between samples. At 44.1 and 48 kHz
// the tone is a fraction of the rate; above, it keeps its frequency at 48 kHz.
// As in the EBU's own files, the tone fades in and out over 100 ms.
struct PeakCase {
    const char* name;
    double fractionOf48k;
    double amplitude;
    double phaseDegrees;
    double expected;
};

std::ostream& operator<<(std::ostream& out, const PeakCase& c)
{
    return out << c.name;
}

class TruePeakTest : public ::testing::TestWithParam<std::tuple<PeakCase, int>> {
protected:
    TempDir dir_;
};

TEST_P(TruePeakTest, ReadsWithinTolerance)
{
    const auto& [c, rate] = GetParam();
    const double frequency = c.fractionOf48k * std::min(rate, 48000);
    const double phase = c.phaseDegrees * std::numbers::pi / 180.0;
    auto tone = Sine(frequency, c.amplitude, 5.0, rate, phase);
    FadeInOut(tone, static_cast<std::size_t>(rate / 10));
    const auto path = dir_.file("peak.wav");
    WriteWav(path, rate, 2, Interleave({tone, tone}));
    const Reading r = Measure(path);
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(r.tp, c.expected - 0.4 - 1e-6);
    EXPECT_LE(r.tp, c.expected + 0.2 + 1e-6);
}

const PeakCase kPeakCases[] = {
    {"3341_15", 1.0 / 4, 0.50, 0.0, -6.0},  {"3341_16", 1.0 / 4, 0.50, 45.0, -6.0},
    {"3341_17", 1.0 / 6, 0.50, 60.0, -6.0}, {"3341_18", 1.0 / 8, 0.50, 67.5, -6.0},
    {"3341_19", 1.0 / 4, 1.41, 45.0, 3.0},
};

INSTANTIATE_TEST_SUITE_P(Tech3341, TruePeakTest,
                         ::testing::Combine(::testing::ValuesIn(kPeakCases), ::testing::ValuesIn(kRates)),
                         [](const auto& test) {
                             return CaseName(std::get<0>(test.param).name, std::get<1>(test.param));
                         });

}  // namespace
