// The true peak of a single-sample click is the click's own level wherever
// it falls in the file: on the first sample, the second, mid-file or the
// last, at the rates oversampled x4 (44.1, 48 kHz) and x2 (96 kHz), mono
// and on one channel of stereo. A lone sample's band-limited waveform peaks
// at the sample itself, so that level is the ideal true peak.

#include "engine/ExtAudioProcessor.h"
#include "support/Fixtures.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

// 0.01 dB below the edge where the printed tenth turns from -1.0 to -0.9: a
// click that read 0.01 dB high anywhere would print differently there.
constexpr double kClickDb = -0.96;
// How far quorl's true peak may lie from the ideal on audio-band material,
// as bench/agreement holds it.
constexpr double kIdealToleranceDb = 0.15;
// How far the unrounded peaks of one click at different places may part.
constexpr double kAgreementDb = 0.001;

constexpr int kRates[] = {44100, 48000, 96000};

struct Position {
    const char* name;
    std::size_t (*frame)(std::size_t frames);
};

// The mid-file click, third, is the one the others are held to.
const Position kPositions[] = {
    {"first", [](std::size_t) { return std::size_t{0}; }},
    {"second", [](std::size_t) { return std::size_t{1}; }},
    {"mid-file", [](std::size_t frames) { return frames / 2; }},
    {"last", [](std::size_t frames) { return frames - 1; }},
};

class ClickPeakTest : public ::testing::TestWithParam<int> {
protected:
    TempDir dir_;
};

TEST_P(ClickPeakTest, ReadsTheSameWhereverItFalls)
{
    const int rate = GetParam();
    const auto frames = static_cast<std::size_t>(rate / 2);
    const float click = static_cast<float>(FromDb(kClickDb));
    const float printedIdeal = RoundedTruePeak(click);
    ASSERT_EQ(printedIdeal, -1.0f);
    for (const int channels : {1, 2}) {
        std::vector<double> peaks;  // dBTP, unrounded, one a position
        for (const Position& position : kPositions) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels << " channels, click on the "
                                            << position.name << " sample");
            std::vector<float> samples(frames * static_cast<std::size_t>(channels), 0.0f);
            samples[position.frame(frames) * static_cast<std::size_t>(channels) +
                    static_cast<std::size_t>(channels - 1)] = click;
            const auto path = dir_.file("click.wav");
            WriteWav(path, rate, channels, samples);
            const Reading printed = Measure(path);
            MeasuredLoudness loudness{};
            ASSERT_EQ(printed.status, 0);
            ASSERT_EQ(MeasureLoudness(path.string(), &loudness, nullptr), 0);
            EXPECT_EQ(printed.tp, printedIdeal);
            const double peakDb = 20.0 * std::log10(loudness.peak);
            EXPECT_NEAR(peakDb, kClickDb, kIdealToleranceDb);
            peaks.push_back(peakDb);
        }
        const double mid = peaks[2];
        for (std::size_t i = 0; i < peaks.size(); ++i) {
            EXPECT_NEAR(peaks[i], mid, kAgreementDb)
                << rate << " Hz, " << channels << " channels, the " << kPositions[i].name << " sample";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ClickPeakTest, ::testing::ValuesIn(kRates),
                         [](const auto& test) { return std::to_string(test.param); });

}  // namespace
