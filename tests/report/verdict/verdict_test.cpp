// Targets and verdicts: presets and custom targets, which figures pass each
// criterion and in what words, too short against silent, and the overs.

#include "measure/SetMeasurement.h"
#include "model/Target.h"
#include "support/FileList.h"
#include "support/SyntheticReport.h"
#include "support/Targets.h"
#include "text/Words.h"
#include "verdict/AuditTags.h"
#include "verdict/Gain.h"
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
    // Twenty steps of 0.1 s make the 2.0 s. The per-step peaks stay at -10 whatever tp is, so a
    // test that expects overs must raise file.peaks as well as the maximum. The time of the peak
    // is only there to be written out: its default, 133.4 s, reads 02:13.4 and lies past the end
    // of the file. The range, the channels and the unrounded loudness are left for the tests that
    // need them.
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
    // A request that is refused is reported with its level and the error, and the test goes on
    // with a default Target. ASSERT_TRUE would not compile here, as it returns without a value.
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
    // ebu stands here twice, in two spellings, to show that case does not matter. An absent
    // short-term limit is nullopt and leaves its clause out of the description.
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
         "Apple Podcasts: \u221216.0 LUFS ±1.0 LU (mono \u221219.0 LUFS), true peak at most \u22121.0 dBTP"},
    };
    for (const Case& c : cases) {
        const Target target = Make({.level = c.name});
        // A preset asked for by name alone keeps a name of its own; "custom" is for those with a
        // figure changed.
        EXPECT_NE(target.name, "custom") << c.name;
        EXPECT_EQ(target.integrated, c.integrated) << c.name;
        EXPECT_EQ(target.tolerance, c.tolerance) << c.name;
        EXPECT_EQ(target.maxTruePeak, c.maxTruePeak) << c.name;
        EXPECT_EQ(target.maxShortTerm, c.maxShortTerm) << c.name;
        EXPECT_FALSE(target.maxRange) << c.name;
        EXPECT_EQ(DescribeTarget(target), c.described);
    }
    // One less than the cases, for the second spelling of ebu. A preset added to the table fails
    // here until it has a case above.
    EXPECT_EQ(Presets().size(), std::size(cases) - 1);
    EXPECT_EQ(synthetic::EbuTarget().name, "ebu");
}

TEST(Target, ChangedPresetsAndLevelsAreCustom)
{
    struct Case {
        TargetRequest request;
        const char* name;
        const char* described;
    };
    // A preset becomes custom when a figure differs from its own, not when a figure is merely
    // given, and a title alone leaves it as it was. A bare level takes ±1.0 LU and -1.0 dBTP where
    // the request has neither. Zero is valid both as a level and as a tolerance, and a limit above
    // zero is written with a plus sign.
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
        {{.level = "-23.5", .tolerance = 0.25, .maxTruePeak = -1.25},
         "custom",
         "Custom: \u221223.5 LUFS ±0.25 LU, true peak at most \u22121.25 dBTP"},
        {{.level = "0", .tolerance = 0.0},
         "custom",
         "Custom: 0.0 LUFS ±0.0 LU, true peak at most \u22121.0 dBTP"},
    };
    for (const Case& c : cases) {
        const Target target = Make(c.request);
        EXPECT_EQ(target.name, c.name) << c.described;
        // The source is filled in for an unchanged preset and empty for a custom target, even one
        // that started from a preset.
        EXPECT_EQ(target.source.empty(), target.name == "custom") << c.described;
        EXPECT_EQ(DescribeTarget(target), c.described);
    }
}

TEST(Target, PositiveAndUnknownTargetsAreRefused)
{
    // A level above zero is refused with its negative as the suggestion, a leading plus dropped:
    // +16 brings up -16. Text that is no number gets the list of presets instead, which must
    // follow the table of presets and its order.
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
    // These need only be refused, so their wording is left open. They cover text after a number,
    // values that are not finite, one too large for a double, a doubled sign, and a preset's name
    // with a space after it, which is not trimmed away.
    for (const char* level : {"-23x", "nan", "inf", "-inf", "1e999", "+-16", "ebu "}) {
        std::string error;
        EXPECT_FALSE(MakeTarget({.level = level}, &error)) << level;
    }
}

// One row of a table that walks a figure across a limit: the value, whether it passes, and the
// exact words of the criterion.
struct Edge {
    double value;  // the figure judged
    bool pass;
    const char* words;
};

// The criterion called name in the verdict of file against target.
Criterion Find(const Verdict& verdict, const std::string& name)
{
    // Returns a copy, so it can be called on a verdict that lives only for that expression. A name
    // that is not found fails the test without stopping it, and the empty criterion returned will
    // then fail the caller's checks too.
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
    // Both ends of the tolerance pass: with -23.0 ±0.5, -23.5 and -22.5 are inside and a tenth
    // further is out. The words give the distance from the target, not from the limit, so -23.6
    // reads 0.6 LU below.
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
            Find(Judge(Measured(edge.value, -3.0f), synthetic::EbuTarget()), "integrated_loudness");
        EXPECT_EQ(criterion.pass, edge.pass) << edge.value;
        EXPECT_EQ(criterion.words, edge.words);
        EXPECT_EQ(criterion.value, edge.value);
        // The limits are the target less and plus its tolerance, -23.0 - 0.5 and -23.0 + 0.5,
        // whatever the file's own figure.
        EXPECT_EQ(criterion.lowest, -23.5);
        EXPECT_EQ(criterion.highest, -22.5);
        EXPECT_EQ(criterion.unit, "LUFS");
    }
    // The same edges around another target and tolerance: -24.0 ±2.0 runs from -26.0 to -22.0. The
    // unit in the words comes from the target, here LKFS.
    const Target atsc = synthetic::PresetTarget("atsc");
    EXPECT_TRUE(Find(Judge(Measured(-26.0, -2.0f), atsc), "integrated_loudness").pass);
    EXPECT_TRUE(Find(Judge(Measured(-22.0, -2.0f), atsc), "integrated_loudness").pass);
    EXPECT_FALSE(Find(Judge(Measured(-26.1, -2.0f), atsc), "integrated_loudness").pass);
    EXPECT_EQ(Find(Judge(Measured(-21.9, -2.0f), atsc), "integrated_loudness").words,
              "\u221221.9 LKFS: 2.1 LU above the target, outside ±2.0 LU");
    // With no tolerance the target itself still passes, and a tenth off fails.
    const Target tight = Make({.level = "-16", .tolerance = 0.0});
    EXPECT_TRUE(Find(Judge(Measured(-16.0, -3.0f), tight), "integrated_loudness").pass);
    EXPECT_FALSE(Find(Judge(Measured(-16.1, -3.0f), tight), "integrated_loudness").pass);
}

// A target that gives mono its own level judges a file of one channel by
// it, unless the file is counted as two (--dual-mono); a set of mono files
// too. Targets without one judge mono files as any other.
TEST(Verdict, MonoFilesByTheTargetsLevelForMono)
{
    const Target apple = Make({.level = "apple-podcasts"});
    // The checks below take -19.0 as the level for mono, so the test stops here if the preset has
    // another.
    ASSERT_EQ(apple.monoIntegrated, -19.0);
    EXPECT_FALSE(Make({.level = "ebu"}).monoIntegrated);
    EXPECT_EQ(Make({.level = "apple-podcasts", .tolerance = 2.0}).monoIntegrated, -19.0)
        << "a preset changed keeps its level for mono";
    struct Case {
        std::uint32_t channels;
        bool dualMono;
        double il;
        bool pass;
        const char* words;
    };
    // The same loudness can pass or fail by the channels alone: -16.3 is 2.7 LU above the mono
    // level of -19.0 but only 0.3 LU below -16.0. The words name the mono level only where it was
    // the one used. A channel count of 0 is not taken for mono.
    const Case cases[] = {
        {1, false, -19.2, true,
         "\u221219.2 LUFS: 0.2 LU below the target for mono (\u221219.0 LUFS), within \u00b11.0 LU"},
        {1, false, -16.3, false,
         "\u221216.3 LUFS: 2.7 LU above the target for mono (\u221219.0 LUFS), outside \u00b11.0 LU"},
        {1, false, -19.0, true, "\u221219.0 LUFS: on the target for mono (\u221219.0 LUFS)"},
        {1, true, -16.3, true, "\u221216.3 LUFS: 0.3 LU below the target, within \u00b11.0 LU"},
        {1, true, -19.2, false, "\u221219.2 LUFS: 3.2 LU below the target, outside \u00b11.0 LU"},
        {2, false, -16.3, true, "\u221216.3 LUFS: 0.3 LU below the target, within \u00b11.0 LU"},
        {0, false, -19.2, false, "\u221219.2 LUFS: 3.2 LU below the target, outside \u00b11.0 LU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.channels << " channels at " << c.il << (c.dualMono ? ", dual" : ""));
        FileReport file = Measured(c.il, -3.0f);
        file.format.channels = c.channels;
        file.format.dualMono = c.dualMono;
        // Measured gives only the rounded loudness. Setting the unrounded one to the same figure
        // keeps the two from disagreeing in the gain checks below.
        file.unroundedIntegrated = c.il;
        const Criterion criterion = Find(Judge(file, apple), "integrated_loudness");
        EXPECT_EQ(criterion.pass, c.pass);
        EXPECT_EQ(criterion.words, c.words);
        // The rule the code under test has to follow, written out once more so that the limits and
        // gains below are checked by it.
        const bool mono = c.channels == 1 && !c.dualMono;
        EXPECT_EQ(JudgedAsMono(file, apple), mono);
        EXPECT_EQ(criterion.highest, (mono ? -19.0 : -16.0) + 1.0);
        // The gain must aim at the same level the verdict judges by: a mono file at -16.3 needs
        // -19.0 + 16.3 = -2.7 dB, the same file as dual mono +0.3 dB.
        EXPECT_EQ(GainFor(file, apple)->gain, Tenths((mono ? -19.0 : -16.0) - c.il));
        EXPECT_EQ(GainInHundredths(file, apple), Hundredths((mono ? -19.0 : -16.0) - c.il));
        // This target has no level for mono, so its upper limit stays -23.0 + 0.5 for each of the
        // channel counts.
        EXPECT_EQ(Find(Judge(file, synthetic::EbuTarget()), "integrated_loudness").highest, -22.5);
    }
}

// Gain tags as taggers write them: ReplayGain's in dB with or without the
// unit, a comma too; R128's in whole 256ths of a dB, within 16 bits.
TEST(TagAudit, GainsAsTaggersWriteThem)
{
    // A gain of nullopt means the text is not a gain at all, which is not the same as a gain of
    // zero.
    struct Case {
        const char* text;
        std::optional<double> gain;
    };
    // The unit may be in any case, with or without a space before it, and spaces around the whole
    // are ignored. Exponents, nan and inf are refused although the C library's number parser would
    // take them, and so is anything after the unit.
    for (const Case& c :
         {Case{"-6.54 dB", -6.54}, Case{"+1,20dB", 1.2}, Case{"3", 3.0}, Case{" -0.5 DB ", -0.5},
          Case{"12.00 dB", 12.0}, Case{"loud", std::nullopt}, Case{"", std::nullopt}, Case{"-", std::nullopt},
          Case{"dB", std::nullopt}, Case{"1e3", std::nullopt}, Case{"+-1", std::nullopt},
          Case{"nan", std::nullopt}, Case{"inf dB", std::nullopt}, Case{"-6.54 dB ref", std::nullopt}}) {
        EXPECT_EQ(ReplayGainOf(c.text), c.gain) << c.text;
    }
    // Whole numbers only, from -32768 to 32767, divided by 256: -32768 gives -128.0. Dividing by a
    // power of two is exact in a double, so the results can be compared with EXPECT_EQ.
    for (const Case& c : {Case{"-1674", -1674 / 256.0}, Case{"+256", 1.0}, Case{" 12 ", 12 / 256.0},
                          Case{"32767", 32767 / 256.0}, Case{"-32768", -128.0}, Case{"32768", std::nullopt},
                          Case{"-32769", std::nullopt}, Case{"1.5", std::nullopt}, Case{"", std::nullopt},
                          Case{"-", std::nullopt}, Case{"-6 dB", std::nullopt}}) {
        EXPECT_EQ(R128GainOf(c.text), c.gain) << c.text;
    }
}

// A tag more than 0.5 dB from the gain measured at its reference is stale:
// at -20.00 LUFS, ReplayGain's is +2.00 dB and R128's -3.00 dB. An album's
// tag is checked against its set, and not at all without one; nor is a tag
// of a file without an integrated loudness.
TEST(TagAudit, StaleMoreThanHalfADecibelOff)
{
    FileReport file = Measured(-20.0, -3.0f);
    file.unroundedIntegrated = -20.0;
    // The unrounded figure is a little off the rounded one on purpose: -18.0 + 21.004 is 3.004,
    // which must come out as +3.00 dB once rounded to a hundredth.
    FileReport album = Measured(-21.0, -2.0f);
    album.unroundedIntegrated = -21.004;
    struct Case {
        const char* tag;
        // True or false for a tag that could be checked, nullopt for one that could not.
        std::optional<bool> stale;
    };
    // The measured gain is -18.0 + 20.0 = +2.00 dB. A tag exactly 0.5 dB off on either side still
    // holds, and one more hundredth makes it stale. The text "loud" cannot be read as a gain, so
    // it is neither.
    for (const Case& c :
         {Case{"+2.50 dB", false}, Case{"+2.51 dB", true}, Case{"+1.50 dB", false}, Case{"+1.49 dB", true},
          Case{"2", false}, Case{"+12.00 dB", true}, Case{"loud", std::nullopt}}) {
        file.tags.replayGainTrack = c.tag;
        const TagAudit audit = AuditTags(file, &album);
        // The file carries this one tag, so the audit must have one entry; the album passed in
        // adds none for tags the file does not have. The lines below index that entry, hence an
        // ASSERT.
        ASSERT_EQ(audit.gains.size(), 1u);
        EXPECT_EQ(audit.gains[0].stale, c.stale) << c.tag;
        // The audit as a whole is stale only when a tag was checked and found so; an unreadable
        // one does not count.
        EXPECT_EQ(audit.stale(), c.stale.value_or(false)) << c.tag;
        EXPECT_EQ(audit.gains[0].measured, c.stale ? std::optional<double>(2.0) : std::nullopt);
    }
    file.tags.replayGainTrack = "+12.00 dB";
    EXPECT_EQ(AuditTags(file, &album).gains[0].words,
              "+12.00 dB, measured +2.00 dB at \u221218.0 LUFS: 10.00 dB off, stale");
    file.tags.replayGainTrack = "+2.20 dB";
    EXPECT_EQ(AuditTags(file, &album).gains[0].words,
              "+2.20 dB, measured +2.00 dB at \u221218.0 LUFS: within 0.5 dB");

    // Clears the track's ReplayGain tag from above, so that the three gains counted below are
    // those set here.
    file.tags = {};
    file.tags.r128Track = "-768";  // -3.00 dB
    file.tags.r128Album = "-512";  // -2.00 dB: the album's -1.996 dB, to a hundredth -2.00
    file.tags.replayGainAlbum = "+3.00 dB";
    file.tags.headerGain = 1.5;
    TagAudit audit = AuditTags(file, &album);
    // Four values were set but three are listed: the header's gain is handed on in a field of its
    // own and is not checked against a measurement. The entries come in a fixed order, ReplayGain
    // before R128 and track before album, not in the order they were set.
    ASSERT_EQ(audit.gains.size(), 3u);
    EXPECT_EQ(audit.gains[0].name, "REPLAYGAIN_ALBUM_GAIN");
    EXPECT_EQ(audit.gains[0].measured, 3.0);
    EXPECT_EQ(audit.gains[1].name, "R128_TRACK_GAIN");
    EXPECT_EQ(audit.gains[1].reference, -23.0);
    EXPECT_EQ(audit.gains[1].measured, -3.0);
    EXPECT_EQ(audit.gains[1].apart, 0.0);
    EXPECT_EQ(audit.gains[2].measured, -2.0);
    EXPECT_EQ(audit.gains[2].stale, false);
    EXPECT_EQ(audit.headerGain, 1.5);

    // Without an album the entry stays in the list with its reason, so the positions used below
    // still hold.
    audit = AuditTags(file, nullptr);
    EXPECT_EQ(audit.gains[0].stale, std::nullopt) << "an album's gain without a set";
    EXPECT_EQ(audit.gains[0].words,
              "+3.00 dB: not checked, the file is in no set (--set-by-album makes its album one)");
    EXPECT_EQ(audit.gains[1].stale, false) << "a track's is checked all the same";

    // Measured but without a loudness: there is nothing to compare the tag with, yet it is still
    // listed and says why.
    FileReport silent = Measured(-kInf, static_cast<float>(-kInf));
    silent.unroundedIntegrated = -kInf;
    silent.tags.replayGainTrack = "+2.00 dB";
    EXPECT_EQ(AuditTags(silent, nullptr).gains[0].words, "+2.00 dB: not checked, no integrated loudness");
    // A file that could not be measured has no entries at all, even with a tag set.
    FileReport missing = synthetic::Unmeasurable("x", kAudioFileErr_DamagedData);
    missing.tags.replayGainTrack = "+2.00 dB";
    EXPECT_TRUE(AuditTags(missing, nullptr).gains.empty());
}

TEST(Verdict, TruePeakAtMostTheMaximum)
{
    // The maximum itself passes. The time and the number of overs are added to the words only on a
    // failure, and a peak of minus infinity is an ordinary pass.
    const Edge edges[] = {
        {-1.0, true, "\u22121.0 dBTP: at most \u22121.0 dBTP"},
        {-3.2, true, "\u22123.2 dBTP: at most \u22121.0 dBTP"},
        {-0.9, false, "\u22120.9 dBTP at 02:13.4: above \u22121.0 dBTP, 1 over"},
        {3.5, false, "+3.5 dBTP at 02:13.4: above \u22121.0 dBTP, 1 over"},
        {-kInf, true, "\u2212inf dBTP: at most \u22121.0 dBTP"},
    };
    for (const Edge& edge : edges) {
        FileReport file = Measured(-23.0, static_cast<float>(edge.value));
        // The level in the words comes from the file's maximum, but overs are counted from the
        // peaks of the steps. One raised step gives the "1 over" in the failing rows.
        file.peaks[5] = edge.value;
        const Criterion criterion = Find(Judge(file, synthetic::EbuTarget()), "true_peak");
        EXPECT_EQ(criterion.pass, edge.pass) << edge.value;
        EXPECT_EQ(criterion.words, edge.words);
        // A peak has no lower limit, so lowest must stay empty instead of holding a number.
        EXPECT_FALSE(criterion.lowest);
        EXPECT_EQ(criterion.highest, -1.0);
        EXPECT_EQ(criterion.unit, "dBTP");
    }
    // Zero is a real limit here and must not be taken for a missing one: 0.0 passes and 0.1 fails.
    const Target zero = Make({.level = "-16", .maxTruePeak = 0.0});
    EXPECT_TRUE(Find(Judge(Measured(-16.0, 0.0f), zero), "true_peak").pass);
    EXPECT_FALSE(Find(Judge(Measured(-16.0, 0.1f), zero), "true_peak").pass);
    // A limit in hundredths is written as given: -1.2 fails a limit of
    // -1.25, and the words must not read "above -1.2".
    const Target hundredths = Make({.level = "ebu", .maxTruePeak = -1.25});
    // Raised in both places, the maximum and one step, so that the words can count the over. The
    // figure is 0.03 dB above the limit, less than its single decimal can show.
    FileReport near = Measured(-23.0, -1.22f);
    near.peaks[5] = -1.22;
    EXPECT_EQ(Find(Judge(near, hundredths), "true_peak").words,
              "\u22121.2 dBTP at 02:13.4: above \u22121.25 dBTP, 1 over");
}

TEST(Verdict, OptionalLimitsOfRangeAndShortTerm)
{
    FileReport file = Measured(-23.0, -3.0f);
    const Verdict plain = Judge(file, synthetic::EbuTarget());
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
    // The short-term loudness is rounded to a tenth before it is judged, so that the words and the
    // result agree: -17.96 becomes -18.0 and passes although the unrounded figure is above the
    // limit, while -17.94 becomes -17.9 and fails. The range passes at exactly 15.0. Each row that
    // fails does so by one of the two only.
    const Case cases[] = {
        {15.0, -18.04, true, true, "15.0 LU: at most 15.0 LU", "\u221218.0 LUFS: at most \u221218.0 LUFS"},
        {15.1, -17.96, false, true, "15.1 LU: above 15.0 LU", "\u221218.0 LUFS: at most \u221218.0 LUFS"},
        {4.2, -17.94, true, false, "4.2 LU: at most 15.0 LU",
         "\u221217.9 LUFS at 00:01.3: above \u221218.0 LUFS"},
    };
    for (const Case& c : cases) {
        // The file is reused from row to row, so each row sets both figures it is judged by.
        file.range = c.range;
        file.maxShortTerm = c.shortTerm;
        file.maxShortTermSeconds = 1.3;
        const Verdict verdict = Judge(file, limited);
        // Loudness and true peak are there for any measured file; the two limits asked for add one
        // criterion each.
        ASSERT_EQ(verdict.criteria.size(), 4u);
        const Criterion range = Find(verdict, "loudness_range");
        EXPECT_EQ(range.pass, c.rangePasses) << c.range;
        EXPECT_EQ(range.words, c.rangeWords);
        EXPECT_EQ(range.unit, "LU");
        EXPECT_EQ(range.highest, 15.0);
        const Criterion shortTerm = Find(verdict, "max_short_term");
        EXPECT_EQ(shortTerm.pass, c.shortTermPasses) << c.shortTerm;
        EXPECT_EQ(shortTerm.words, c.shortTermWords);
        // The same rounding as expected of the verdict: -17.94 gives rint(-179.4) / 10 = -17.9.
        EXPECT_EQ(shortTerm.value, std::rint(c.shortTerm * 10.0) / 10.0);
        // A single failing criterion fails the whole verdict.
        EXPECT_EQ(verdict.outcome, c.rangePasses && c.shortTermPasses ? Outcome::Pass : Outcome::Fail);
    }
    // Loudness, true peak and short-term, but no range.
    EXPECT_EQ(Judge(file, synthetic::PresetTarget("ebu-s1")).criteria.size(), 3u)
        << "ebu-s1 limits the short-term";
    EXPECT_EQ(Find(Judge(file, synthetic::PresetTarget("atsc")), "integrated_loudness").unit, "LKFS");
}

// A part of a file measured (--start 50) has its times counted from the
// file's start in the words, as the figures have them.
TEST(Verdict, TimesInTheWordsAreTheFilesOverARange)
{
    // The peak is put at 5.0 s and the short-term maximum at 1.3 s, both counted from the start of
    // the part measured. Each is above its limit, since the words give a time only for a failure.
    FileReport file = Measured(-23.0, 3.5f, 5.0);
    file.peaks[5] = 3.5;
    file.maxShortTerm = -10.0;
    file.maxShortTermSeconds = 1.3;
    const Target limited = Make({.level = "ebu", .maxShortTerm = -18.0});
    struct Case {
        double start;
        const char* peakWords;
        const char* shortTermWords;
    };
    // The start is added to both times: 50.0 + 5.0 reads 00:55.0 and 50.0 + 1.3 reads 00:51.3.
    const Case cases[] = {
        {0.0, "+3.5 dBTP at 00:05.0: above \u22121.0 dBTP, 1 over",
         "\u221210.0 LUFS at 00:01.3: above \u221218.0 LUFS"},
        {50.0, "+3.5 dBTP at 00:55.0: above \u22121.0 dBTP, 1 over",
         "\u221210.0 LUFS at 00:51.3: above \u221218.0 LUFS"},
    };
    for (const Case& c : cases) {
        // A start of zero stands for a file measured whole, so the flag is off in the first row
        // and the times are left as they are.
        file.ranged = c.start > 0.0;
        file.startSeconds = c.start;
        file.fileSeconds = 120.0;
        const Verdict verdict = Judge(file, limited);
        EXPECT_EQ(Find(verdict, "true_peak").words, c.peakWords) << c.start;
        EXPECT_EQ(Find(verdict, "max_short_term").words, c.shortTermWords) << c.start;
    }
}

TEST(Verdict, FailingCriteriaFirstThenInTheirOrder)
{
    // With both optional limits set a verdict has four criteria, enough to show one moving to the
    // front while the rest keep their order.
    const Target limited = Make({.level = "ebu", .maxRange = 10.0, .maxShortTerm = -18.0});
    const auto names = [](const Verdict& verdict) {
        std::vector<std::string> list;
        for (const Criterion& criterion : verdict.criteria) {
            list.push_back(criterion.name);
        }
        return list;
    };
    FileReport file = Measured(-23.0, -3.0f);
    // The range of 12.0 is over its limit of 10.0 and is the one failure, so it moves from third
    // place to first.
    file.range = 12.0;
    file.maxShortTerm = -20.0;
    Verdict verdict = Judge(file, limited);
    EXPECT_EQ(verdict.outcome, Outcome::Fail);
    EXPECT_EQ(names(verdict), (std::vector<std::string>{"loudness_range", "integrated_loudness", "true_peak",
                                                        "max_short_term"}));
    // Now the peak fails and the range, back at 5.0, passes. The peak is set both as the maximum
    // and in a step, as the level comes from the one and the count of overs from the other.
    file.maxTruePeak = 0.5f;
    file.peaks[3] = 0.5;
    file.range = 5.0;
    verdict = Judge(file, limited);
    EXPECT_EQ(names(verdict), (std::vector<std::string>{"true_peak", "integrated_loudness", "loudness_range",
                                                        "max_short_term"}));
    // The reasons are what fails, and only that.
    EXPECT_EQ(Reasons(verdict),
              std::vector<std::string>{"true peak +0.5 dBTP at 02:13.4: above \u22121.0 dBTP, 1 over"});
    // Both places are lowered again; with nothing failing, the criteria fall back to their plain
    // order.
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
    // The steps do have a level of -9.0, so this is sound and not silence; what is missing is a
    // fourth step to fill a block of 0.4 s. There is one peak more than there are steps, as for a
    // file whose last step is cut short.
    sting.steps.assign(3, {-kInf, -9.0});
    sting.peaks.assign(4, -6.0);
    sting.format.durationSeconds = 0.3;
    EXPECT_TRUE(sting.tooShort());
    // The two states exclude each other: a loudness of minus infinity counts as silent only when
    // there was at least one block to measure.
    EXPECT_FALSE(sting.silent());
    const Criterion shortOne = Find(Judge(sting, synthetic::EbuTarget()), "integrated_loudness");
    EXPECT_FALSE(shortOne.pass);
    EXPECT_EQ(shortOne.words, "\u2212inf LUFS: too short for an integrated loudness (under 0.4 s)");

    // Four steps make a block: a file of them is silent, not too short.
    FileReport quiet = Measured(-kInf, static_cast<float>(-kInf));
    // The loudness is minus infinity as it was for the sting, so the number of steps alone decides
    // which words are used.
    quiet.steps.assign(4, {-kInf, -kInf});
    quiet.peaks.assign(4, -kInf);
    EXPECT_FALSE(quiet.tooShort());
    EXPECT_TRUE(quiet.silent());
    const Verdict verdict = Judge(quiet, synthetic::EbuTarget());
    EXPECT_EQ(verdict.outcome, Outcome::Fail);
    EXPECT_EQ(Find(verdict, "integrated_loudness").words, "\u2212inf LUFS: silent, no integrated loudness");
    EXPECT_EQ(Find(verdict, "true_peak").words, "\u2212inf dBTP: at most \u22121.0 dBTP")
        << "no time for no peak";

    // A set's steps are its files' joined: with less than a block of them
    // it is too short, and its verdict says so.
    SetReport set;
    // Filled in by hand instead of by MeasureSet, to put the set's own tests at the border between
    // three steps and four. The members are positions in the list of files given to JudgeSet, here
    // two copies of the sting.
    set.programme = Measured(-kInf, static_cast<float>(-kInf));
    set.programme.steps.assign(3, {-kInf, -kInf});
    set.members = {0, 1};
    set.memberStarts = {0.0, 0.15};
    set.measuredMembers = 2;
    EXPECT_TRUE(set.tooShort());
    EXPECT_FALSE(set.silent());
    EXPECT_EQ(
        Find(JudgeSet(set, FileList({sting, sting}), synthetic::EbuTarget()), "integrated_loudness").words,
        "\u2212inf LUFS: too short for an integrated loudness (under 0.4 s)");
    // One step more completes a block, and the same set turns from too short to silent.
    set.programme.steps.assign(4, {-kInf, -kInf});
    EXPECT_FALSE(set.tooShort());
    EXPECT_TRUE(set.silent());

    const FileReport loud = Measured(-23.0, -3.0f);
    EXPECT_FALSE(loud.tooShort());
    EXPECT_FALSE(loud.silent());
    // A file that failed to open has no steps either, but it must not be called too short or
    // silent: its status is the reason to give.
    EXPECT_FALSE(synthetic::Unmeasurable("x", kAudioFileErr_NotAudio).tooShort());
    EXPECT_FALSE(synthetic::Unmeasurable("x", kAudioFileErr_NotAudio).silent());
}

// A set's blocks are those of its files joined: clips too short for a block
// each make blocks together, and the set is too short only when all of them
// joined are.
TEST(Verdict, ASetOfClipsHasTheBlocksOfTheClipsJoined)
{
    // Each file of the set: its steps, of sound at -20 LUFS or of silence.
    struct Member {
        std::size_t steps;
        bool silent;
    };
    // The three ways a set can read; each case below expects exactly one of them.
    enum class Reads { TooShort, Silent, Loudness };
    struct Case {
        std::vector<Member> members;
        Reads reads;
    };
    // Blocks are four steps long and start at each step, so n joined steps hold n - 3 of them: six
    // make three, and three make none. Two silent clips of two steps fill one block and so read as
    // silent, not as too short. In the last case the first block holds three steps of sound, which
    // is enough for a loudness.
    const Case cases[] = {
        {{{3, false}}, Reads::TooShort},
        {{{1, false}, {2, false}}, Reads::TooShort},
        // Six steps of sound, no block within either clip: three across the join.
        {{{3, false}, {3, false}}, Reads::Loudness},
        {{{3, true}, {3, true}, {3, true}}, Reads::Silent},
        {{{2, true}, {2, true}}, Reads::Silent},
        {{{3, false}, {4, true}}, Reads::Loudness},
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
            // Taken before the file is added, so that the number is the position the file is about
            // to get.
            set.members.push_back(files.size());
            files.push_back(file);
        }
        // Built after the loop, when the files are complete, so that each position in set.members
        // has its file.
        const FileList held(files);
        // MeasureSet works out the joined programme that the checks below read, so there is no use
        // in going on if it fails.
        ASSERT_TRUE(MeasureSet(held, &set));
        EXPECT_EQ(set.tooShort(), c.reads == Reads::TooShort) << name;
        EXPECT_EQ(set.silent(), c.reads == Reads::Silent) << name;
        const std::string words =
            Find(JudgeSet(set, held, synthetic::EbuTarget()), "integrated_loudness").words;
        // For sound it is enough that there is a loudness; its exact value is not what this test
        // is about.
        if (c.reads == Reads::Loudness) {
            EXPECT_TRUE(std::isfinite(set.programme.integrated)) << name;
        } else {
            EXPECT_EQ(words, c.reads == Reads::TooShort
                                 ? "\u2212inf LUFS: too short for an integrated loudness (under 0.4 s)"
                                 : "\u2212inf LUFS: silent, no integrated loudness")
                << name;
        }
    }
}

TEST(Overs, RunsOfStepsAboveTheMaximumTheLastCutShortIncluded)
{
    FileReport file = Measured(-23.0, 0.3f);
    // 20 whole steps and a last one of 50 ms, which has a peak but no loudness.
    file.peaks.assign(21, -3.0);
    file.format.durationSeconds = 2.05;
    // Steps 2 to 4 are all above -1.0 and make one over, from 0.2 s to the end of step 4 at 0.5 s,
    // with the highest of the three, 0.3, as its peak.
    file.peaks[2] = -0.9;
    file.peaks[3] = 0.3;
    file.peaks[4] = -0.5;
    file.peaks[6] = -1.0;  // at the maximum: no over
    // Step 19 and the short step 20 are one run as well. A full step 20 would end at 2.1 s, so the
    // end has to be held to the duration of 2.05 s.
    file.peaks[19] = -0.2;
    file.peaks[20] = -0.1;
    std::vector<Over> overs = Overs(file, -1.0);
    ASSERT_EQ(overs.size(), 2u);
    // Times are compared with room for rounding, since multiples of 0.1 are not exact in binary.
    // The peaks are copied unchanged and can be compared exactly.
    EXPECT_DOUBLE_EQ(overs[0].start, 0.2);
    EXPECT_DOUBLE_EQ(overs[0].end, 0.5);
    EXPECT_EQ(overs[0].peak, 0.3);
    EXPECT_DOUBLE_EQ(overs[1].start, 1.9);
    EXPECT_DOUBLE_EQ(overs[1].end, 2.05) << "the last over ends where the programme does";
    EXPECT_EQ(overs[1].peak, -0.1);

    // An over in the last step cut short alone.
    file.peaks.assign(21, -3.0);
    // Step 20 starts at 20 * 0.1 = 2.0 s and has only 0.05 s to run, so the over is shorter than a
    // step.
    file.peaks[20] = 0.4;
    overs = Overs(file, -1.0);
    ASSERT_EQ(overs.size(), 1u);
    EXPECT_DOUBLE_EQ(overs[0].start, 2.0);
    EXPECT_DOUBLE_EQ(overs[0].end, 2.05);
    // The verdict must find this over too, although the step it lies in has no loudness of its
    // own.
    const Verdict verdict = Judge(file, synthetic::EbuTarget());
    EXPECT_EQ(verdict.overs.size(), 1u);
    EXPECT_FALSE(Find(verdict, "true_peak").pass);

    // Every step over: one over of the whole programme.
    file.peaks.assign(21, 0.0);
    overs = Overs(file, -1.0);
    ASSERT_EQ(overs.size(), 1u);
    EXPECT_DOUBLE_EQ(overs[0].start, 0.0);
    EXPECT_DOUBLE_EQ(overs[0].end, 2.05);
    // The limit now equals all the peaks. Only a peak above it starts an over, the same rule by
    // which a peak at the maximum passes.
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
    // Each file starts where the measured ones before it end: steps 4 to 6 of a second file run
    // from 2.0 + 0.4 to 2.0 + 0.7. An over that reaches the end of one file is not joined with one
    // at the start of the next, so the third case has two that touch at 2.0. After a file of 2.05
    // s the next one starts at 2.05, not at a whole step.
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
                // The file of 2.05 s gets a twenty-first peak for its short last step. Without it,
                // step 20 in the cases above would be written past the end.
                file.peaks.resize(member.seconds > 2.0 ? 21 : 20, -10.0);
                // Where first is greater than last the loop does not run, and the file keeps its
                // peaks of -10 and has no over.
                for (std::size_t step = member.first; step <= member.last; ++step) {
                    file.peaks[step] = 0.0;
                }
            }
            // A file that could not be measured is a member as well; it keeps its place in the set
            // but adds no time to it.
            set.members.push_back(files.size());
            files.push_back(file);
        }
        const FileList held(files);
        ASSERT_TRUE(MeasureSet(held, &set));
        const Verdict verdict = JudgeSet(set, held, synthetic::EbuTarget());
        // The counts must match before the loop indexes the verdict's overs by the case's.
        ASSERT_EQ(verdict.overs.size(), c.overs.size()) << c.members.size() << " files";
        for (std::size_t i = 0; i < c.overs.size(); ++i) {
            // The times are sums of durations and steps, so a tiny rounding error is allowed.
            EXPECT_NEAR(verdict.overs[i].start, c.overs[i].first, 1e-9) << "over " << i;
            EXPECT_NEAR(verdict.overs[i].end, c.overs[i].second, 1e-9) << "over " << i;
            EXPECT_EQ(verdict.overs[i].peak, 0.0);
        }
    }
}

TEST(Verdict, UnmeasuredFilesSayWhy)
{
    // A status with words of its own is explained by them; one without is given as its number,
    // negative ones included, so that the reason is never empty.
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
        const Verdict verdict = Judge(synthetic::Unmeasurable("x.wav", status), synthetic::EbuTarget());
        EXPECT_EQ(verdict.outcome, Outcome::NotMeasured);
        // The reason is the only entry: nothing is said of loudness or peak for a file that has
        // neither.
        EXPECT_EQ(Reasons(verdict), std::vector<std::string>{words});
    }
    // One verdict of each outcome. The first passes with its peak exactly at the maximum, and the
    // second fails as -20.0 is 3 LU above the target. The third must be counted apart from the
    // failures.
    const OutcomeCounts counts =
        CountOutcomes({Judge(Measured(-23.0, -1.0f), synthetic::EbuTarget()),
                       Judge(Measured(-20.0, -1.0f), synthetic::EbuTarget()),
                       Judge(synthetic::Unmeasurable("x", kAudioFileErr_NotAudio), synthetic::EbuTarget())});
    EXPECT_EQ(counts.pass, 1u);
    EXPECT_EQ(counts.fail, 1u);
    EXPECT_EQ(counts.notMeasured, 1u);
}

}  // namespace
