// The report's entry to the engine: the same figures as quorl's from the
// same pass, the true peak of every step and where the highest falls, the
// file's description, and progress told to the caller alone.

#include "dsp/VectorKernels.h"
#include "engine/ProgrammeMeasurement.h"
#include "services/NotificationCenter.h"
#include "support/Fixtures.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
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
    WriteWav(path, kRate, 2, Interleave({left, right}), {SampleFormat::Float32, 0x3});

    Progress progress;
    Posted& posted = Posted::observer();
    const int postedBefore = posted.count;
    ProgrammeMeasurement report;
    ASSERT_EQ(MeasureProgramme(path.string(), Progress::Tell, &progress, &report), 0);
    EXPECT_EQ(posted.count, postedBefore) << "the report's progress is not posted";
    const Reading quorl = Measure(path);
    ASSERT_EQ(quorl.status, 0);
    EXPECT_GT(posted.count, postedBefore) << "quorl's is";

    EXPECT_EQ(report.integrated, quorl.il);
    EXPECT_EQ(report.range, quorl.lra);
    EXPECT_EQ(report.maxTruePeak, quorl.tp);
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
    ASSERT_EQ(MeasureProgramme(path.string(), nullptr, nullptr, &report), 0);
    EXPECT_EQ(report.series.size(), 30u);
    EXPECT_EQ(report.peaks.size(), 31u);
    EXPECT_DOUBLE_EQ(report.stepSeconds, 1102.0 / 11025.0);
    EXPECT_STREQ(report.description.layout, "") << "a plain WAV file names no channels";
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
    EXPECT_NE(MeasureProgramme(dir_.file("missing.wav").string(), nullptr, nullptr, &report), 0);
    EXPECT_EQ(report.integrated, 7.0);
    EXPECT_EQ(report.series.size(), 0u);
    EXPECT_EQ(report.peaks.size(), 0u);
}

}  // namespace
