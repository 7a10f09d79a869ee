// A set's loudness from its programmes' 100 ms energies laid end to end,
// against one meter of libebur128's fed the programmes' samples one after
// another (the file made by joining them); how the series are laid; the
// gates over the joined blocks; and a set of one against the file.

#include "engine/ProgrammeMeasurement.h"
#include "engine/SeriesRecorder.h"
#include "engine/SetLoudness.h"
#include "support/Fixtures.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace fixtures;

namespace {

// A programme of noise whose level moves in stretches, so that its blocks
// spread across the gates: levels in dBFS, each held for a second.
struct Programme {
    int rate;
    int channels;
    std::vector<double> levels;  // dBFS, one a second; -200 for digital silence
    double seconds;              // a programme shorter than its levels is cut
};

std::vector<float> Samples(const Programme& programme, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const auto frames = static_cast<std::size_t>(programme.seconds * programme.rate);
    std::vector<float> samples(frames * static_cast<std::size_t>(programme.channels));
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const std::size_t second =
            std::min(frame / static_cast<std::size_t>(programme.rate), programme.levels.size() - 1);
        const auto amplitude = static_cast<float>(FromDb(programme.levels[second]));
        for (int c = 0; c < programme.channels; ++c) {
            samples[frame * static_cast<std::size_t>(programme.channels) + static_cast<std::size_t>(c)] =
                amplitude * noise(random);
        }
    }
    return samples;
}

struct MeterFree {
    void operator()(ebur128_state* meter) const { ebur128_destroy(&meter); }
};
using Meter = std::unique_ptr<ebur128_state, MeterFree>;

struct SetCase {
    const char* name;
    std::vector<Programme> programmes;
    double integratedWithin;  // LU
    double rangeWithin;       // LU
};

std::ostream& operator<<(std::ostream& out, const SetCase& c)
{
    return out << c.name;
}

class SetLoudnessTest : public ::testing::TestWithParam<SetCase> {};

// Every case's programmes share a rate and a channel count, so that one
// meter takes them all, and its series is the joined file's.
TEST_P(SetLoudnessTest, IsTheLoudnessOfTheProgrammesJoined)
{
    const TempDir dir;
    const Programme& first = GetParam().programmes.front();
    Meter joined(ebur128_init(static_cast<unsigned>(first.channels), static_cast<unsigned long>(first.rate),
                              EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I));
    ASSERT_TRUE(joined);
    SeriesRecorder recorder(static_cast<unsigned long>(first.rate));
    std::vector<ProgrammeMeasurement> reports;
    std::vector<StepEnergies> energies;
    reports.reserve(GetParam().programmes.size());
    unsigned seed = 1;
    for (const Programme& programme : GetParam().programmes) {
        std::vector<float> samples = Samples(programme, seed++);
        // Built in steps: g++ 12 warns, wrongly, of an overlap in "p" + ... + ".wav".
        std::string name = std::to_string(seed);
        name += ".wav";
        const auto path = dir.file(name);
        WriteWav(path, programme.rate, programme.channels, samples);
        ASSERT_EQ(recorder.record(joined.get(), samples.data(),
                                  static_cast<std::uint32_t>(samples.size() / programme.channels),
                                  static_cast<std::uint32_t>(programme.channels)),
                  0);
        reports.emplace_back();
        ASSERT_EQ(MeasureProgramme(path.string(), false, nullptr, nullptr, &reports.back()), 0);
        energies.push_back(reports.back().series.steps());
    }
    double integrated = 0.0;
    ASSERT_EQ(ebur128_loudness_global(joined.get(), &integrated), EBUR128_SUCCESS);
    LoudnessRange range{};
    ASSERT_TRUE(MeasureRange(recorder.series(), &range));

    SetLoudness set{};
    ASSERT_TRUE(MeasureSetLoudness(energies.data(), energies.size(), &set));
    // The joined series has the joined file's steps; only the blocks across
    // a join that falls within a step are a little off: each part of a step
    // is taken as even.
    EXPECT_EQ(set.series.size(), recorder.series().size());
    if (std::isinf(integrated)) {
        EXPECT_EQ(set.integrated, integrated);
    } else {
        EXPECT_NEAR(set.integrated, integrated, GetParam().integratedWithin);
    }
    EXPECT_NEAR(set.range.width, range.width, GetParam().rangeWithin);
}

const std::vector<double> kAlbumTrack = {-20, -24, -18, -30, -22, -21, -26, -19};

INSTANTIATE_TEST_SUITE_P(
    Sets, SetLoudnessTest,
    ::testing::Values(
        // Joins on whole steps: the same blocks, but for the filter's state
        // across each join.
        SetCase{"album_of_different_loudness",
                {{48000, 2, kAlbumTrack, 8.0}, {48000, 2, {-35, -38, -33}, 9.0}, {48000, 2, {-14, -16}, 7.5}},
                1e-4,
                1e-4},
        SetCase{"quiet_programme_gated_out_by_the_set",
                {{48000, 2, {-15}, 6.0}, {48000, 2, {-30}, 6.0}},
                1e-4,
                1e-4},
        SetCase{"silence_and_a_programme_too_short",
                {{48000, 2, {-200}, 5.0}, {48000, 2, kAlbumTrack, 6.0}, {48000, 2, {-10}, 0.35}},
                1e-4,
                1e-4},
        SetCase{"nothing_above_the_absolute_gate", {{48000, 2, {-200}, 2.0}, {48000, 2, {-80}, 2.0}}, 0, 0},
        // Joins within steps: tracks of any length, some shorter than a
        // block or a step, of levels far apart.
        SetCase{"short_tracks_joined_within_steps",
                {{44100, 2, {-20}, 2.37},
                 {44100, 2, {-35}, 0.35},
                 {44100, 2, {-12}, 0.04},
                 {44100, 2, {-28, -18}, 1.93},
                 {44100, 2, {-200}, 0.55},
                 {44100, 2, {-22}, 3.71}},
                0.002,
                0.002},
        SetCase{"mono_tracks_of_a_second_and_a_bit",
                {{48000, 1, {-18}, 1.05},
                 {48000, 1, {-30}, 1.15},
                 {48000, 1, {-21}, 1.25},
                 {48000, 1, {-24}, 1.08}},
                0.002,
                0.002}),
    [](const auto& test) { return std::string(test.param.name); });

// How the programmes' series are laid end to end, in steps: energies each
// even within its step, a tail taking its share of the step it ends in.
struct Laying {
    const char* name;
    std::vector<std::vector<double>> steps;
    std::vector<std::pair<double, double>> tails;  // energy, steps
    std::vector<double> joined;
    std::pair<double, double> tail;
};

std::ostream& operator<<(std::ostream& out, const Laying& c)
{
    return out << c.name;
}

class JoinSeriesTest : public ::testing::TestWithParam<Laying> {};

TEST_P(JoinSeriesTest, LaysEachStepAndTailAfterTheLast)
{
    std::vector<StepEnergies> programmes;
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const std::vector<double>& steps = GetParam().steps[i];
        programmes.push_back(
            {steps.data(), steps.size(), GetParam().tails[i].first, GetParam().tails[i].second});
    }
    LoudnessSeries joined;
    ASSERT_TRUE(JoinSeries(programmes.data(), programmes.size(), &joined));
    ASSERT_EQ(joined.size(), GetParam().joined.size());
    for (std::size_t i = 0; i < joined.size(); ++i) {
        EXPECT_NEAR(joined.energy(i), GetParam().joined[i], 1e-12) << i;
    }
    EXPECT_NEAR(joined.tailEnergy(), GetParam().tail.first, 1e-12);
    EXPECT_NEAR(joined.tailSteps(), GetParam().tail.second, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Layings, JoinSeriesTest,
    ::testing::Values(
        Laying{"a_programme_alone_is_its_own_series", {{1, 2, 3}}, {{4, 0.5}}, {1, 2, 3}, {4, 0.5}},
        Laying{"whole_steps_follow_each_other", {{1, 2}, {3}}, {{0, 0}, {0, 0}}, {1, 2, 3}, {0, 0}},
        Laying{"a_tail_shares_its_step_with_the_next_programme",
               {{1}, {4, 4}},
               {{2, 0.5}, {0, 0}},
               {1, 0.5 * 2 + 0.5 * 4, 4},
               {4, 0.5}},
        Laying{"programmes_shorter_than_a_step_fill_one_together",
               {{}, {}, {}},
               {{2, 0.25}, {6, 0.25}, {4, 0.5}},
               {0.25 * 2 + 0.25 * 6 + 0.5 * 4},
               {0, 0}},
        Laying{"a_tail_across_a_step_end", {{}, {}}, {{2, 0.75}, {6, 0.75}}, {0.75 * 2 + 0.25 * 6}, {6, 0.5}},
        Laying{"nothing", {}, {}, {}, {0, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

// The set's gating on programmes of steady levels, whose steps are each
// its programme's level: 400 ms blocks of the steps joined, three across
// each join, the relative gate 10 LU below the power mean of the blocks over
// the absolute gate, and one block enough for a loudness.
struct Steady {
    std::size_t steps;
    double lufs;
    double tailSteps = 0.0;  // of the same level
};

struct GatedSet {
    const char* name;
    std::vector<Steady> programmes;
    double integrated;
};

std::ostream& operator<<(std::ostream& out, const GatedSet& c)
{
    return out << c.name;
}

// The power mean of the blocks of the given counts and levels.
double Mean(std::initializer_list<std::pair<double, double>> blocks)
{
    double energy = 0.0;
    double count = 0.0;
    for (const auto& [n, lufs] : blocks) {
        energy += n * EnergyOf(lufs);
        count += n;
    }
    return LoudnessOf(energy / count);
}

class SetGatingTest : public ::testing::TestWithParam<GatedSet> {};

TEST_P(SetGatingTest, GatesTheBlocksOfTheProgrammesJoined)
{
    std::vector<std::vector<double>> steps;
    std::vector<StepEnergies> programmes;
    for (const Steady& programme : GetParam().programmes) {
        steps.emplace_back(programme.steps, EnergyOf(programme.lufs));
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Steady& programme = GetParam().programmes[i];
        programmes.push_back(
            {steps[i].data(), steps[i].size(), EnergyOf(programme.lufs), programme.tailSteps});
    }
    SetLoudness set{};
    ASSERT_TRUE(MeasureSetLoudness(programmes.data(), programmes.size(), &set));
    if (std::isinf(GetParam().integrated)) {
        EXPECT_EQ(set.integrated, GetParam().integrated);
    } else {
        EXPECT_NEAR(set.integrated, GetParam().integrated, 1e-9);
    }
}

// Two programmes of e1 and e2, each longer than a block, have blocks of
// their own and three across the join, of (3 e1 + e2) / 4, (e1 + e2) / 2
// and (e1 + 3 e2) / 4: together as much of each as 1.5 blocks. Beside a
// programme at -20 LUFS as long as it, a quiet one meets a gate near
// -32.79 LUFS, which the blocks across the join pass.
INSTANTIATE_TEST_SUITE_P(Gates, SetGatingTest,
                         ::testing::Values(GatedSet{"quiet_programme_just_over_the_relative_gate_counts",
                                                    {{100, -20.0}, {100, -32.75}},
                                                    Mean({{98.5, -20.0}, {98.5, -32.75}})},
                                           GatedSet{"quiet_programme_just_under_the_relative_gate_is_dropped",
                                                    {{100, -20.0}, {100, -32.85}},
                                                    Mean({{98.5, -20.0}, {1.5, -32.85}})},
                                           GatedSet{"blocks_across_the_join",
                                                    {{20, -20.0}, {100, -30.0}},
                                                    Mean({{18.5, -20.0}, {98.5, -30.0}})},
                                           // The second has no block of its own, and counts in
                                           // the three across its join.
                                           GatedSet{"a_programme_under_a_block_counts_across_its_join",
                                                    {{4, -20.0}, {3, -10.0}},
                                                    Mean({{2.5, -20.0}, {1.5, -10.0}})},
                                           GatedSet{"programmes_of_parts_of_a_step_make_blocks",
                                                    {{0, -20.0, 0.5},
                                                     {0, -20.0, 0.5},
                                                     {0, -20.0, 0.5},
                                                     {0, -20.0, 0.5},
                                                     {0, -20.0, 0.5},
                                                     {0, -20.0, 0.5},
                                                     {0, -20.0, 0.5},
                                                     {0, -20.0, 0.5}},
                                                    -20.0},
                                           GatedSet{"no_block_is_none", {{1, -20.0}, {2, -10.0}}, -HUGE_VAL}),
                         [](const auto& test) { return std::string(test.param.name); });

// A set of one file is that file: its series, its integrated loudness as
// the file's meter gives it, its range exactly the file's.
TEST(SetLoudness, OfOneProgrammeIsTheProgrammes)
{
    const TempDir dir;
    const Programme programme{44100, 2, kAlbumTrack, 8.05};
    WriteWav(dir.file("one.wav"), programme.rate, programme.channels, Samples(programme, 7));
    ProgrammeMeasurement report{};
    ASSERT_EQ(MeasureProgramme(dir.file("one.wav").string(), false, nullptr, nullptr, &report), 0);
    const StepEnergies one = report.series.steps();
    EXPECT_NEAR(one.tailSteps, 0.5, 1e-12) << "8.05 s: 80 steps and half of one";
    SetLoudness set{};
    ASSERT_TRUE(MeasureSetLoudness(&one, 1, &set));
    ASSERT_EQ(set.series.size(), report.series.size());
    for (std::size_t i = 0; i < set.series.size(); ++i) {
        EXPECT_EQ(set.series.energy(i), report.series.energy(i)) << i;
    }
    EXPECT_EQ(set.series.tailEnergy(), one.tailEnergy);
    EXPECT_EQ(set.series.tailSteps(), one.tailSteps);
    EXPECT_EQ(std::rint(set.integrated * 10.0) / 10.0, report.integrated);
    EXPECT_NEAR(set.integrated, report.unroundedIntegrated, 1e-9);
    EXPECT_EQ(set.range.low, report.rangeLevels.low);
    EXPECT_EQ(set.range.high, report.rangeLevels.high);
    EXPECT_EQ(std::rint(set.range.width * 10.0) / 10.0, report.range);
}

}  // namespace
