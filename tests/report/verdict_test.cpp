// Targets and verdicts: which figures pass, and the reasons in words.

#include "SyntheticReport.h"
#include "Target.h"
#include "Words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

FileReport Measured(double il, float tp, double tpSeconds = 133.4)
{
    FileReport file;
    file.path = "x.wav";
    file.integrated = il;
    file.maxTruePeak = tp;
    file.maxTruePeakSeconds = tpSeconds;
    return file;
}

TEST(Target, PresetsAndCustomLevels)
{
    const Target ebu = *MakeTarget("ebu", std::nullopt, std::nullopt);
    EXPECT_EQ(ebu.integrated, -23.0);
    EXPECT_EQ(ebu.tolerance, 0.5);
    EXPECT_EQ(ebu.maxTruePeak, -1.0);
    const Target atsc = *MakeTarget("atsc", std::nullopt, std::nullopt);
    EXPECT_EQ(atsc.integrated, -24.0);
    EXPECT_EQ(atsc.tolerance, 2.0);
    EXPECT_EQ(atsc.maxTruePeak, -2.0);
    const Target custom = *MakeTarget("-16", std::nullopt, std::nullopt);
    EXPECT_EQ(custom.name, "custom");
    EXPECT_EQ(custom.integrated, -16.0);
    EXPECT_EQ(custom.tolerance, 1.0);
    EXPECT_EQ(custom.maxTruePeak, -1.0);
    const Target changed = *MakeTarget("ebu", 1.0, -2.0);
    EXPECT_EQ(changed.integrated, -23.0);
    EXPECT_EQ(changed.tolerance, 1.0);
    EXPECT_EQ(changed.maxTruePeak, -2.0);
    for (const char* name : {"", "EBU", "loud", "-23x", "nan", "inf", "1e999"}) {
        EXPECT_FALSE(MakeTarget(name, std::nullopt, std::nullopt)) << name;
    }
    EXPECT_EQ(DescribeTarget(ebu), "EBU R 128: \u221223.0 LUFS ±0.5 LU, true peak at most \u22121.0 dBTP");
}

struct Case {
    double il;
    float tp;
    Outcome outcome;
    const char* loudness;
    const char* peak;
};

TEST(Verdict, AgainstEbu)
{
    const Target ebu = EbuTarget();
    const Case cases[] = {
        {-23.0, -1.0f, Outcome::Pass, "on target", "true peak \u22121.0 dBTP, at most \u22121.0"},
        {-23.5, -3.2f, Outcome::Pass, "0.5 LU below target, within ±0.5", "true peak \u22123.2 dBTP, at most \u22121.0"},
        {-22.5, -1.1f, Outcome::Pass, "0.5 LU above target, within ±0.5", "true peak \u22121.1 dBTP, at most \u22121.0"},
        {-23.6, -2.0f, Outcome::Fail, "0.6 LU below target", "true peak \u22122.0 dBTP, at most \u22121.0"},
        {-20.1, -2.0f, Outcome::Fail, "2.9 LU above target", "true peak \u22122.0 dBTP, at most \u22121.0"},
        {-23.0, -0.9f, Outcome::Fail, "on target", "true peak \u22120.9 dBTP at 02:13.4, above \u22121.0"},
        {-23.0, 2.5f, Outcome::Fail, "on target", "true peak 2.5 dBTP at 02:13.4, above \u22121.0"},
        {-kInf, static_cast<float>(-kInf), Outcome::Fail, "silent: no integrated loudness",
         "true peak \u2212inf dBTP, at most \u22121.0"},
    };
    for (const Case& c : cases) {
        const Verdict verdict = Judge(Measured(c.il, c.tp), ebu);
        EXPECT_EQ(verdict.outcome, c.outcome) << c.il << " " << c.tp;
        ASSERT_EQ(verdict.reasons.size(), 2u);
        EXPECT_EQ(verdict.reasons[0], c.loudness);
        EXPECT_EQ(verdict.reasons[1], c.peak);
    }
}

TEST(Verdict, ToleranceAndMaximumAreTheTargetsOwn)
{
    const Target atsc = AtscTarget();
    EXPECT_EQ(Judge(Measured(-26.0, -2.0f), atsc).outcome, Outcome::Pass);
    EXPECT_EQ(Judge(Measured(-22.0, -2.0f), atsc).outcome, Outcome::Pass);
    EXPECT_EQ(Judge(Measured(-26.1, -2.0f), atsc).outcome, Outcome::Fail);
    EXPECT_EQ(Judge(Measured(-24.0, -1.9f), atsc).outcome, Outcome::Fail);
    const Target tight = *MakeTarget("-16", 0.0, 0.0);
    EXPECT_EQ(Judge(Measured(-16.0, 0.0f), tight).outcome, Outcome::Pass);
    EXPECT_EQ(Judge(Measured(-16.1, 0.0f), tight).outcome, Outcome::Fail);
    EXPECT_EQ(Judge(Measured(-16.0, 0.1f), tight).outcome, Outcome::Fail);
}

TEST(Verdict, UnmeasuredFilesSayWhy)
{
    const std::pair<Unmeasured, const char*> cases[] = {
        {Unmeasured::NoSuchFile, "no such file"},
        {Unmeasured::Unreadable, "cannot be read"},
        {Unmeasured::Directory, "a directory"},
        {Unmeasured::NotAudio, "not audio"},
        {Unmeasured::Damaged, "damaged data"},
        {Unmeasured::LayoutChanges, "a layout that changes"},
        {Unmeasured::RateNotMeasurable, "a sample rate that cannot be measured"},
        {Unmeasured::TooManyChannels, "more channels than can be measured"},
        {Unmeasured::Failed, "could not be measured (status -2)"},
    };
    for (const auto& [reason, words] : cases) {
        const Verdict verdict = Judge(synthetic::Unmeasurable("x.wav", reason), EbuTarget());
        EXPECT_EQ(verdict.outcome, Outcome::NotMeasured);
        EXPECT_EQ(verdict.reasons, std::vector<std::string>{words});
    }
    const OutcomeCounts counts = CountOutcomes(
        {Judge(Measured(-23.0, -1.0f), EbuTarget()), Judge(Measured(-20.0, -1.0f), EbuTarget()),
         Judge(synthetic::Unmeasurable("x", Unmeasured::NotAudio), EbuTarget())});
    EXPECT_EQ(counts.pass, 1u);
    EXPECT_EQ(counts.fail, 1u);
    EXPECT_EQ(counts.notMeasured, 1u);
}

TEST(Words, LevelsAndClocks)
{
    EXPECT_EQ(Level(-23.04), "\u221223.0");
    EXPECT_EQ(Level(-0.04), "0.0");
    EXPECT_EQ(Level(1.25, true), "+1.2");
    EXPECT_EQ(Level(0.0, true), "0.0");
    EXPECT_EQ(Level(-kInf), "\u2212inf");
    EXPECT_EQ(RowFigure(-23.0), "-23.0");
    EXPECT_EQ(RowFigure(0.0), "+0.0");
    EXPECT_EQ(RowFigure(-kInf), "-inf");
    EXPECT_EQ(RowFigure(std::nan("")), "nan");
    EXPECT_EQ(Clock(0.0), "00:00.0");
    EXPECT_EQ(Clock(133.44), "02:13.4");
    EXPECT_EQ(Clock(3599.96), "1:00:00.0");
    EXPECT_EQ(Clock(36000.0 + 62.5), "10:01:02.5");
    EXPECT_EQ(Clock(kInf), "--:--.-");
    EXPECT_EQ(TickLabel(130.0, false), "02:10");
    EXPECT_EQ(TickLabel(130.0, true), "0:02:10");
}

}  // namespace
