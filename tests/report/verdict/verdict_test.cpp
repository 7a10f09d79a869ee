// Targets and verdicts: presets and custom targets, which figures pass each
// criterion and in what words, too short against silent, and the overs.

#include "measure/SetMeasurement.h"
#include "model/Target.h"
#include "support/SyntheticReport.h"
#include "text/Words.h"
#include "verdict/Judge.h"
#include "verdict/Presets.h"
#include "verdict/TargetRequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A measured file of twenty steps (long enough for an integrated loudness)
// with the figures given.
FileReport Measured(double il, float tp, double tpSeconds = 133.4)
{
    FileReport file;
    file.path = "x.wav";
    file.format.durationSeconds = 2.0;
    file.steps.assign(20, {il, il});
    file.peaks.assign(20, -10.0);
    file.integrated = il;
    file.maxTruePeak = tp;
    file.maxTruePeakSeconds = tpSeconds;
    file.maxShortTerm = il;
    return file;
}

Target Make(TargetRequest request)
{
    std::string error;
    const std::optional<Target> target = MakeTarget(request, &error);
    EXPECT_TRUE(target) << request.level << ": " << error;
    return target.value_or(Target{});
}

TEST(Target, PresetsByNameInAnyCase)
{
    struct Case {
        const char* name;
        double integrated;
        double tolerance;
        double maxTruePeak;
        std::optional<double> maxShortTerm;
        const char* described;
    };
    const Case cases[] = {
        {"ebu", -23.0, 0.5, -1.0, std::nullopt,
         "EBU R 128: \u221223.0 LUFS ±0.5 LU, true peak at most \u22121.0 dBTP"},
        {"EBU", -23.0, 0.5, -1.0, std::nullopt,
         "EBU R 128: \u221223.0 LUFS ±0.5 LU, true peak at most \u22121.0 dBTP"},
        {"Ebu-S1", -23.0, 0.5, -1.0, -18.0,
         "EBU R 128 s1 (short-form): \u221223.0 LUFS ±0.5 LU, true peak at most \u22121.0 dBTP, "
         "short-term at most \u221218.0 LUFS"},
        {"ATSC", -24.0, 2.0, -2.0, std::nullopt,
         "ATSC A/85: \u221224.0 LKFS ±2.0 LU, true peak at most \u22122.0 dBTP"},
        {"arib", -24.0, 1.0, -1.0, std::nullopt,
         "ARIB TR-B32: \u221224.0 LKFS ±1.0 LU, true peak at most \u22121.0 dBTP"},
        {"op59", -24.0, 1.0, -2.0, std::nullopt,
         "Free TV Australia OP-59: \u221224.0 LKFS ±1.0 LU, true peak at most \u22122.0 dBTP"},
        {"apple-podcasts", -16.0, 1.0, -1.0, std::nullopt,
         "Apple Podcasts: \u221216.0 LUFS ±1.0 LU, true peak at most \u22121.0 dBTP"},
    };
    for (const Case& c : cases) {
        const Target target = Make({.level = c.name});
        EXPECT_NE(target.name, "custom") << c.name;
        EXPECT_EQ(target.integrated, c.integrated) << c.name;
        EXPECT_EQ(target.tolerance, c.tolerance) << c.name;
        EXPECT_EQ(target.maxTruePeak, c.maxTruePeak) << c.name;
        EXPECT_EQ(target.maxShortTerm, c.maxShortTerm) << c.name;
        EXPECT_FALSE(target.maxRange) << c.name;
        EXPECT_EQ(DescribeTarget(target), c.described);
    }
    EXPECT_EQ(Presets().size(), std::size(cases) - 1);
    EXPECT_EQ(EbuTarget().name, "ebu");
}

TEST(Target, ChangedPresetsAndLevelsAreCustom)
{
    struct Case {
        TargetRequest request;
        const char* name;
        const char* described;
    };
    const Case cases[] = {
        {{.level = "atsc", .tolerance = 1.0, .maxTruePeak = -1.0},
         "custom",
         "Custom, from ATSC A/85: \u221224.0 LKFS ±1.0 LU, true peak at most \u22121.0 dBTP"},
        {{.level = "ebu", .maxTruePeak = -2.0},
         "custom",
         "Custom, from EBU R 128: \u221223.0 LUFS ±0.5 LU, true peak at most \u22122.0 dBTP"},
        {{.level = "ebu", .maxRange = 15.0},
         "custom",
         "Custom, from EBU R 128: \u221223.0 LUFS ±0.5 LU, true peak at most \u22121.0 dBTP, "
         "loudness range at most 15.0 LU"},
        {{.level = "ebu-s1", .maxShortTerm = -20.0},
         "custom",
         "Custom, from EBU R 128 s1 (short-form): \u221223.0 LUFS ±0.5 LU, true peak at most \u22121.0 dBTP, "
         "short-term at most \u221220.0 LUFS"},
        // The preset's own figures given again change nothing.
        {{.level = "ebu", .tolerance = 0.5, .maxTruePeak = -1.0},
         "ebu",
         "EBU R 128: \u221223.0 LUFS ±0.5 LU, true peak at most \u22121.0 dBTP"},
        {{.level = "ebu", .tolerance = 1.0, .title = "Client X"},
         "custom",
         "Client X (custom, from EBU R 128): \u221223.0 LUFS ±1.0 LU, true peak at most \u22121.0 dBTP"},
        {{.level = "ebu", .title = "House"},
         "ebu",
         "House (EBU R 128): \u221223.0 LUFS ±0.5 LU, true peak at most \u22121.0 dBTP"},
        {{.level = "-16"}, "custom", "Custom: \u221216.0 LUFS ±1.0 LU, true peak at most \u22121.0 dBTP"},
        {{.level = "-14", .maxTruePeak = 0.5, .title = "Stream"},
         "custom",
         "Stream (custom): \u221214.0 LUFS ±1.0 LU, true peak at most +0.5 dBTP"},
        {{.level = "0", .tolerance = 0.0},
         "custom",
         "Custom: 0.0 LUFS ±0.0 LU, true peak at most \u22121.0 dBTP"},
    };
    for (const Case& c : cases) {
        const Target target = Make(c.request);
        EXPECT_EQ(target.name, c.name) << c.described;
        EXPECT_EQ(target.source.empty(), target.name == "custom") << c.described;
        EXPECT_EQ(DescribeTarget(target), c.described);
    }
}

TEST(Target, PositiveAndUnknownTargetsAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"16", "16 is above 0 LUFS, and no loudness target is; did you mean -16?"},
        {"+16", "+16 is above 0 LUFS, and no loudness target is; did you mean -16?"},
        {"0.1", "0.1 is above 0 LUFS, and no loudness target is; did you mean -0.1?"},
        {"loud", "loud is not a preset (ebu, ebu-s1, atsc, arib, op59, apple-podcasts) nor a level in LUFS"},
        {"", " is not a preset (ebu, ebu-s1, atsc, arib, op59, apple-podcasts) nor a level in LUFS"},
    };
    for (const auto& [level, words] : cases) {
        std::string error;
        EXPECT_FALSE(MakeTarget({.level = level}, &error)) << level;
        EXPECT_EQ(error, words);
    }
    for (const char* level : {"-23x", "nan", "inf", "-inf", "1e999", "+-16", "ebu "}) {
        std::string error;
        EXPECT_FALSE(MakeTarget({.level = level}, &error)) << level;
    }
}

struct Edge {
    double value;  // the figure judged
    bool pass;
    const char* words;
};

// The criterion called name in the verdict of file against target.
Criterion Find(const Verdict& verdict, const std::string& name)
{
    for (const Criterion& criterion : verdict.criteria) {
        if (criterion.name == name) {
            return criterion;
        }
    }
    ADD_FAILURE() << "no criterion " << name;
    return {};
}

TEST(Verdict, IntegratedLoudnessWithinTheTolerance)
{
    const Edge edges[] = {
        {-23.0, true, "\u221223.0 LUFS: on target"},
        {-23.5, true, "\u221223.5 LUFS: 0.5 LU below the target, within ±0.5 LU"},
        {-22.5, true, "\u221222.5 LUFS: 0.5 LU above the target, within ±0.5 LU"},
        {-23.6, false, "\u221223.6 LUFS: 0.6 LU below the target, outside ±0.5 LU"},
        {-22.4, false, "\u221222.4 LUFS: 0.6 LU above the target, outside ±0.5 LU"},
        {-20.1, false, "\u221220.1 LUFS: 2.9 LU above the target, outside ±0.5 LU"},
    };
    for (const Edge& edge : edges) {
        const Criterion criterion =
            Find(Judge(Measured(edge.value, -3.0f), EbuTarget()), "integrated_loudness");
        EXPECT_EQ(criterion.pass, edge.pass) << edge.value;
        EXPECT_EQ(criterion.words, edge.words);
        EXPECT_EQ(criterion.value, edge.value);
        EXPECT_EQ(criterion.lowest, -23.5);
        EXPECT_EQ(criterion.highest, -22.5);
        EXPECT_EQ(criterion.unit, "LUFS");
    }
    const Target atsc = PresetTarget("atsc");
    EXPECT_TRUE(Find(Judge(Measured(-26.0, -2.0f), atsc), "integrated_loudness").pass);
    EXPECT_TRUE(Find(Judge(Measured(-22.0, -2.0f), atsc), "integrated_loudness").pass);
    EXPECT_FALSE(Find(Judge(Measured(-26.1, -2.0f), atsc), "integrated_loudness").pass);
    EXPECT_EQ(Find(Judge(Measured(-21.9, -2.0f), atsc), "integrated_loudness").words,
              "\u221221.9 LKFS: 2.1 LU above the target, outside ±2.0 LU");
    const Target tight = Make({.level = "-16", .tolerance = 0.0});
    EXPECT_TRUE(Find(Judge(Measured(-16.0, -3.0f), tight), "integrated_loudness").pass);
    EXPECT_FALSE(Find(Judge(Measured(-16.1, -3.0f), tight), "integrated_loudness").pass);
}

TEST(Verdict, TruePeakAtMostTheMaximum)
{
    const Edge edges[] = {
        {-1.0, true, "\u22121.0 dBTP: at most \u22121.0 dBTP"},
        {-3.2, true, "\u22123.2 dBTP: at most \u22121.0 dBTP"},
        {-0.9, false, "\u22120.9 dBTP at 02:13.4: above \u22121.0 dBTP, 1 over"},
        {3.5, false, "+3.5 dBTP at 02:13.4: above \u22121.0 dBTP, 1 over"},
        {-kInf, true, "\u2212inf dBTP: at most \u22121.0 dBTP"},
    };
    for (const Edge& edge : edges) {
        FileReport file = Measured(-23.0, static_cast<float>(edge.value));
        file.peaks[5] = edge.value;
        const Criterion criterion = Find(Judge(file, EbuTarget()), "true_peak");
        EXPECT_EQ(criterion.pass, edge.pass) << edge.value;
        EXPECT_EQ(criterion.words, edge.words);
        EXPECT_FALSE(criterion.lowest);
        EXPECT_EQ(criterion.highest, -1.0);
        EXPECT_EQ(criterion.unit, "dBTP");
    }
    const Target zero = Make({.level = "-16", .maxTruePeak = 0.0});
    EXPECT_TRUE(Find(Judge(Measured(-16.0, 0.0f), zero), "true_peak").pass);
    EXPECT_FALSE(Find(Judge(Measured(-16.0, 0.1f), zero), "true_peak").pass);
}

TEST(Verdict, OptionalLimitsOfRangeAndShortTerm)
{
    FileReport file = Measured(-23.0, -3.0f);
    const Verdict plain = Judge(file, EbuTarget());
    EXPECT_EQ(plain.criteria.size(), 2u) << "no limits of range or short-term unless asked for";

    const Target limited = Make({.level = "ebu", .maxRange = 15.0, .maxShortTerm = -18.0});
    struct Case {
        double range;
        double shortTerm;  // unrounded, as measured
        bool rangePasses;
        bool shortTermPasses;
        const char* rangeWords;
        const char* shortTermWords;
    };
    const Case cases[] = {
        {15.0, -18.04, true, true, "15.0 LU: at most 15.0 LU", "\u221218.0 LUFS: at most \u221218.0 LUFS"},
        {15.1, -17.96, false, true, "15.1 LU: above 15.0 LU", "\u221218.0 LUFS: at most \u221218.0 LUFS"},
        {4.2, -17.94, true, false, "4.2 LU: at most 15.0 LU",
         "\u221217.9 LUFS at 00:01.3: above \u221218.0 LUFS"},
    };
    for (const Case& c : cases) {
        file.range = c.range;
        file.maxShortTerm = c.shortTerm;
        file.maxShortTermSeconds = 1.3;
        const Verdict verdict = Judge(file, limited);
        ASSERT_EQ(verdict.criteria.size(), 4u);
        const Criterion range = Find(verdict, "loudness_range");
        EXPECT_EQ(range.pass, c.rangePasses) << c.range;
        EXPECT_EQ(range.words, c.rangeWords);
        EXPECT_EQ(range.unit, "LU");
        EXPECT_EQ(range.highest, 15.0);
        const Criterion shortTerm = Find(verdict, "max_short_term");
        EXPECT_EQ(shortTerm.pass, c.shortTermPasses) << c.shortTerm;
        EXPECT_EQ(shortTerm.words, c.shortTermWords);
        EXPECT_EQ(shortTerm.value, std::rint(c.shortTerm * 10.0) / 10.0);
        EXPECT_EQ(verdict.outcome, c.rangePasses && c.shortTermPasses ? Outcome::Pass : Outcome::Fail);
    }
    EXPECT_EQ(Judge(file, PresetTarget("ebu-s1")).criteria.size(), 3u) << "ebu-s1 limits the short-term";
    EXPECT_EQ(Find(Judge(file, PresetTarget("atsc")), "integrated_loudness").unit, "LKFS");
}

TEST(Verdict, FailingCriteriaFirstThenInTheirOrder)
{
    const Target limited = Make({.level = "ebu", .maxRange = 10.0, .maxShortTerm = -18.0});
    const auto names = [](const Verdict& verdict) {
        std::vector<std::string> list;
        for (const Criterion& criterion : verdict.criteria) {
            list.push_back(criterion.name);
        }
        return list;
    };
    FileReport file = Measured(-23.0, -3.0f);
    file.range = 12.0;
    file.maxShortTerm = -20.0;
    Verdict verdict = Judge(file, limited);
    EXPECT_EQ(verdict.outcome, Outcome::Fail);
    EXPECT_EQ(names(verdict), (std::vector<std::string>{"loudness_range", "integrated_loudness", "true_peak",
                                                        "max_short_term"}));
    file.maxTruePeak = 0.5f;
    file.peaks[3] = 0.5;
    file.range = 5.0;
    verdict = Judge(file, limited);
    EXPECT_EQ(names(verdict), (std::vector<std::string>{"true_peak", "integrated_loudness", "loudness_range",
                                                        "max_short_term"}));
    // The reasons are what fails, and only that.
    EXPECT_EQ(Reasons(verdict),
              std::vector<std::string>{"true peak +0.5 dBTP at 02:13.4: above \u22121.0 dBTP, 1 over"});
    file.maxTruePeak = -3.0f;
    file.peaks[3] = -3.0;
    verdict = Judge(file, limited);
    EXPECT_EQ(verdict.outcome, Outcome::Pass);
    EXPECT_EQ(names(verdict), (std::vector<std::string>{"integrated_loudness", "true_peak", "loudness_range",
                                                        "max_short_term"}));
    EXPECT_EQ(Reasons(verdict), std::vector<std::string>{}) << "a pass has no reasons";
}

TEST(Verdict, TooShortIsNotSilent)
{
    // A 300 ms sting: three steps, no gating block, whatever its level.
    FileReport sting = Measured(-kInf, -6.0f);
    sting.steps.assign(3, {-kInf, -9.0});
    sting.peaks.assign(4, -6.0);
    sting.format.durationSeconds = 0.3;
    EXPECT_TRUE(sting.tooShort());
    EXPECT_FALSE(sting.silent());
    const Criterion shortOne = Find(Judge(sting, EbuTarget()), "integrated_loudness");
    EXPECT_FALSE(shortOne.pass);
    EXPECT_EQ(shortOne.words, "\u2212inf LUFS: too short for an integrated loudness (under 0.4 s)");

    // Four steps make a block: a file of them is silent, not too short.
    FileReport quiet = Measured(-kInf, static_cast<float>(-kInf));
    quiet.steps.assign(4, {-kInf, -kInf});
    quiet.peaks.assign(4, -kInf);
    EXPECT_FALSE(quiet.tooShort());
    EXPECT_TRUE(quiet.silent());
    const Verdict verdict = Judge(quiet, EbuTarget());
    EXPECT_EQ(verdict.outcome, Outcome::Fail);
    EXPECT_EQ(Find(verdict, "integrated_loudness").words, "\u2212inf LUFS: silent, no integrated loudness");
    EXPECT_EQ(Find(verdict, "true_peak").words, "\u2212inf dBTP: at most \u22121.0 dBTP")
        << "no time for no peak";

    // A set keeps no steps of its own: its longest file decides, and its
    // verdict says so.
    SetReport set;
    set.programme = Measured(-kInf, static_cast<float>(-kInf));
    set.programme.steps.clear();
    set.members = {0, 1};
    set.memberStarts = {0.0, 0.3};
    set.measuredMembers = 2;
    set.longestSteps = 4;
    EXPECT_FALSE(set.tooShort());
    EXPECT_TRUE(set.silent());
    set.longestSteps = 3;
    EXPECT_TRUE(set.tooShort());
    EXPECT_FALSE(set.silent());
    EXPECT_EQ(Find(JudgeSet(set, {sting, sting}, EbuTarget()), "integrated_loudness").words,
              "\u2212inf LUFS: too short for an integrated loudness (under 0.4 s)");

    const FileReport loud = Measured(-23.0, -3.0f);
    EXPECT_FALSE(loud.tooShort());
    EXPECT_FALSE(loud.silent());
    EXPECT_FALSE(synthetic::Unmeasurable("x", kAudioFileErr_NotAudio).tooShort());
    EXPECT_FALSE(synthetic::Unmeasurable("x", kAudioFileErr_NotAudio).silent());
}

TEST(Verdict, ASetOfClipsIsTooShortHoweverManyThereAre)
{
    // Each file of the set: its steps, of sound at -20 LUFS or of silence.
    struct Member {
        std::size_t steps;
        bool silent;
    };
    struct Case {
        std::vector<Member> members;
        bool tooShort;
    };
    const Case cases[] = {
        {{{3, false}}, true},
        // Six steps of sound, but no block within either clip.
        {{{3, false}, {3, false}}, true},
        {{{3, true}, {3, true}, {3, true}}, true},
        // One file of a whole block, silent: the set is silent.
        {{{3, false}, {4, true}}, false},
        {{{4, true}, {3, false}}, false},
    };
    for (const Case& c : cases) {
        std::vector<FileReport> files;
        SetReport set;
        std::string name;  // "3 steps of sound, 4 of silence"
        for (const Member& member : c.members) {
            name += (name.empty() ? "" : ", ") + std::to_string(member.steps) +
                    (name.empty() ? " steps" : "") + (member.silent ? " of silence" : " of sound");
            FileReport file = synthetic::Programme("clip.wav", member.steps, member.silent ? -kInf : -20.0,
                                                   0.0, member.silent ? -kInf : -6.0, 0, -6.0);
            file.range = 0.0;
            set.members.push_back(files.size());
            files.push_back(file);
        }
        ASSERT_TRUE(MeasureSet(files, &set));
        EXPECT_EQ(set.tooShort(), c.tooShort) << name;
        EXPECT_EQ(set.silent(), !c.tooShort) << name;
        EXPECT_EQ(Find(JudgeSet(set, files, EbuTarget()), "integrated_loudness").words,
                  c.tooShort ? "\u2212inf LUFS: too short for an integrated loudness (under 0.4 s)"
                             : "\u2212inf LUFS: silent, no integrated loudness")
            << name;
    }
}

TEST(Overs, RunsOfStepsAboveTheMaximumTheLastCutShortIncluded)
{
    FileReport file = Measured(-23.0, 0.3f);
    // 20 whole steps and a last one of 50 ms, which has a peak but no loudness.
    file.peaks.assign(21, -3.0);
    file.format.durationSeconds = 2.05;
    file.peaks[2] = -0.9;
    file.peaks[3] = 0.3;
    file.peaks[4] = -0.5;
    file.peaks[6] = -1.0;  // at the maximum: no over
    file.peaks[19] = -0.2;
    file.peaks[20] = -0.1;
    std::vector<Over> overs = Overs(file, -1.0);
    ASSERT_EQ(overs.size(), 2u);
    EXPECT_DOUBLE_EQ(overs[0].start, 0.2);
    EXPECT_DOUBLE_EQ(overs[0].end, 0.5);
    EXPECT_EQ(overs[0].peak, 0.3);
    EXPECT_DOUBLE_EQ(overs[1].start, 1.9);
    EXPECT_DOUBLE_EQ(overs[1].end, 2.05) << "the last over ends where the programme does";
    EXPECT_EQ(overs[1].peak, -0.1);

    // An over in the last step cut short alone.
    file.peaks.assign(21, -3.0);
    file.peaks[20] = 0.4;
    overs = Overs(file, -1.0);
    ASSERT_EQ(overs.size(), 1u);
    EXPECT_DOUBLE_EQ(overs[0].start, 2.0);
    EXPECT_DOUBLE_EQ(overs[0].end, 2.05);
    const Verdict verdict = Judge(file, EbuTarget());
    EXPECT_EQ(verdict.overs.size(), 1u);
    EXPECT_FALSE(Find(verdict, "true_peak").pass);

    // Every step over: one over of the whole programme.
    file.peaks.assign(21, 0.0);
    overs = Overs(file, -1.0);
    ASSERT_EQ(overs.size(), 1u);
    EXPECT_DOUBLE_EQ(overs[0].start, 0.0);
    EXPECT_DOUBLE_EQ(overs[0].end, 2.05);
    EXPECT_TRUE(Overs(file, 0.0).empty()) << "a peak at the maximum is no over";
}

TEST(Overs, ASetsOversAreOnItsOwnAxis)
{
    // Files of 2 s (one of 2.05 s, its last step cut short), each with its
    // over from one step to another of its own; the set's overs, start and
    // end, where its files are played one after another. A file not
    // measured takes no time.
    struct Member {
        bool measured;
        double seconds;
        std::size_t first;  // the over's steps, first to last; none where first > last
        std::size_t last;
    };
    struct Case {
        std::vector<Member> members;
        std::vector<std::pair<double, double>> overs;
    };
    const Case cases[] = {
        {{{true, 2.0, 4, 6}, {true, 2.0, 1, 0}}, {{0.4, 0.7}}},
        {{{true, 2.0, 1, 0}, {true, 2.0, 4, 6}}, {{2.4, 2.7}}},
        {{{true, 2.0, 16, 19}, {true, 2.0, 0, 0}}, {{1.6, 2.0}, {2.0, 2.1}}},
        {{{true, 2.0, 1, 0}, {false, 0.0, 1, 0}, {true, 2.0, 16, 16}}, {{3.6, 3.7}}},
        {{{true, 2.05, 20, 20}, {true, 2.0, 0, 1}}, {{2.0, 2.05}, {2.05, 2.25}}},
        {{{true, 2.0, 1, 0}, {true, 2.05, 19, 20}}, {{3.9, 4.05}}},
    };
    for (const Case& c : cases) {
        std::vector<FileReport> files;
        SetReport set;
        for (const Member& member : c.members) {
            FileReport file = member.measured ? Measured(-23.0, 0.0f)
                                              : synthetic::Unmeasurable("gone.wav", kAudioFileErr_NoSuchFile);
            if (member.measured) {
                file.format.durationSeconds = member.seconds;
                file.peaks.resize(member.seconds > 2.0 ? 21 : 20, -10.0);
                for (std::size_t step = member.first; step <= member.last; ++step) {
                    file.peaks[step] = 0.0;
                }
            }
            set.members.push_back(files.size());
            files.push_back(file);
        }
        ASSERT_TRUE(MeasureSet(files, &set));
        const Verdict verdict = JudgeSet(set, files, EbuTarget());
        ASSERT_EQ(verdict.overs.size(), c.overs.size()) << c.members.size() << " files";
        for (std::size_t i = 0; i < c.overs.size(); ++i) {
            EXPECT_NEAR(verdict.overs[i].start, c.overs[i].first, 1e-9) << "over " << i;
            EXPECT_NEAR(verdict.overs[i].end, c.overs[i].second, 1e-9) << "over " << i;
            EXPECT_EQ(verdict.overs[i].peak, 0.0);
        }
    }
}

TEST(Verdict, UnmeasuredFilesSayWhy)
{
    const std::pair<AudioStatus, const char*> cases[] = {
        {kAudioFileErr_NoSuchFile, "no such file"},
        {kAudioFileErr_PermissionDenied, "cannot be read"},
        {kAudioFileErr_IsDirectory, "a directory"},
        {kAudioFileErr_NotAudio, "not audio"},
        {kAudioFileErr_DamagedData, "damaged data"},
        {kAudioFileErr_LayoutChanged, "a layout that changes"},
        {kAudioErr_UnsupportedSampleRate, "a sample rate that cannot be measured"},
        {kAudioErr_UnsupportedChannelCount, "more channels than can be measured"},
        {kAudioErr_OutOfMemory, "out of memory"},
        {kEngineErr_MeterOrMemory, "could not be measured (status 1)"},
        {kAudioErr_BadPropertySize, "could not be measured (status 1936292385)"},
        {-2, "could not be measured (status -2)"},
    };
    for (const auto& [status, words] : cases) {
        const Verdict verdict = Judge(synthetic::Unmeasurable("x.wav", status), EbuTarget());
        EXPECT_EQ(verdict.outcome, Outcome::NotMeasured);
        EXPECT_EQ(Reasons(verdict), std::vector<std::string>{words});
    }
    const OutcomeCounts counts =
        CountOutcomes({Judge(Measured(-23.0, -1.0f), EbuTarget()), Judge(Measured(-20.0, -1.0f), EbuTarget()),
                       Judge(synthetic::Unmeasurable("x", kAudioFileErr_NotAudio), EbuTarget())});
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
    EXPECT_EQ(Fixed(-23.04, 1), "-23.0");
    EXPECT_EQ(Fixed(78.0, 2), "78.00");
    EXPECT_EQ(Fixed(0.125, 2), "0.12") << "an exact half, to even as printf rounds it";
    EXPECT_EQ(RowFigure(-23.0), "-23.0");
    EXPECT_EQ(RowFigure(0.0), "+0.0");
    EXPECT_EQ(RowFigure(-kInf), "-inf");
    EXPECT_EQ(RowFigure(std::nan("")), "nan");
    EXPECT_EQ(Clock(0.0), "00:00.0");
    EXPECT_EQ(Clock(133.44), "02:13.4");
    EXPECT_EQ(Clock(3599.96), "1:00:00.0");
    EXPECT_EQ(Clock(36000.0 + 62.5), "10:01:02.5");
    EXPECT_EQ(Clock(kInf), "--:--.-");
    EXPECT_EQ(ClockUp(12.05), "00:12.1");
    EXPECT_EQ(ClockUp(0.1 * 3), "00:00.3");
    EXPECT_EQ(ClockUp(40.3), "00:40.3");
    EXPECT_EQ(TickLabel(130.0, false), "02:10");
    EXPECT_EQ(TickLabel(130.0, true), "0:02:10");
}

TEST(Words, IsoTimesWithTheirOffset)
{
    const std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
    const bool hadZone = std::getenv("TZ") != nullptr;
    const std::pair<const char*, const char*> zones[] = {
        {"UTC0", "2026-06-21T00:00:00+00:00"},
        {"CET-1", "2026-06-21T01:00:00+01:00"},
        {"IST-5:30", "2026-06-21T05:30:00+05:30"},
        {"NST3:30", "2026-06-20T20:30:00-03:30"},
    };
    for (const auto& [zone, text] : zones) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        EXPECT_EQ(IsoTime(1'782'000'000), text) << zone;
    }
    if (hadZone) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace
