// The minimum requirements of EBU Tech 3341 (loudness, true peak) and EBU
// Tech 3342 (loudness range), on tones synthesized at 44.1, 48, 96 and
// 192 kHz: the readings must not depend on the rate.

#include "Fixtures.h"
#include "Measure.h"

#include <gtest/gtest.h>

#include <cmath>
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

// A 1 kHz stereo sine stepping through the levels, streamed to the engine.
Reading MeasureSteps(const TempDir& dir, int rate, const std::vector<Level>& levels)
{
    std::vector<std::pair<std::uint64_t, double>> ends;  // frame where each level ends
    std::uint64_t frames = 0;
    for (const Level& level : levels) {
        frames += static_cast<std::uint64_t>(std::llround(level.seconds * rate));
        ends.emplace_back(frames, FromDb(level.dbfs));
    }
    const auto path = dir.file("steps.wav");
    WavStream stream(path, rate, 2, frames, [&](std::uint64_t first, std::size_t count, float* out) {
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
    return Measure(path);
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

const ToneCase kToneCases[] = {
    {"3341_1", {{20, -23}}, Figure::Loudness, -23.0, 0.1},
    {"3341_2", {{20, -33}}, Figure::Loudness, -33.0, 0.1},
    {"3341_3", {{10, -36}, {60, -23}, {10, -36}}, Figure::Loudness, -23.0, 0.1},
    {"3341_4", {{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}}, Figure::Loudness, -23.0, 0.1},
    {"3341_5", {{20, -26}, {20.1, -20}, {20, -26}}, Figure::Loudness, -23.0, 0.1},
    {"3342_1", {{20, -20}, {20, -30}}, Figure::Range, 10.0, 1.0},
    {"3342_2", {{20, -20}, {20, -15}}, Figure::Range, 5.0, 1.0},
    {"3342_3", {{20, -40}, {20, -20}}, Figure::Range, 20.0, 1.0},
    {"3342_4", {{20, -50}, {20, -35}, {20, -20}, {20, -35}, {20, -50}}, Figure::Range, 15.0, 1.0},
};

std::string CaseName(const std::string& name, int rate)
{
    return name + "_at_" + std::to_string(rate);
}

INSTANTIATE_TEST_SUITE_P(Tech3341And3342, ToneTest,
                         ::testing::Combine(::testing::ValuesIn(kToneCases), ::testing::ValuesIn(kRates)),
                         [](const auto& test) {
                             return CaseName(std::get<0>(test.param).name, std::get<1>(test.param));
                         });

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
