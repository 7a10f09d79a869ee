// A set's loudness pooled from its programmes' 100 ms energies, against
// libebur128's own pooling of the same programmes' meters
// (ebur128_loudness_global_multiple), and a set of one against the file.

#include "engine/ProgrammeMeasurement.h"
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
};

std::ostream& operator<<(std::ostream& out, const SetCase& c)
{
    return out << c.name;
}

class SetLoudnessTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetLoudnessTest, IsLibebur128sPoolingOfTheSameMeters)
{
    const TempDir dir;
    std::vector<Meter> meters;
    std::vector<ebur128_state*> states;
    std::vector<ProgrammeMeasurement> reports;
    std::vector<StepEnergies> energies;
    reports.reserve(GetParam().programmes.size());
    unsigned seed = 1;
    for (const Programme& programme : GetParam().programmes) {
        const std::vector<float> samples = Samples(programme, seed++);
        // Built in steps: g++ 12 warns, wrongly, of an overlap in "p" + ... + ".wav".
        std::string name = std::to_string(seed);
        name += ".wav";
        const auto path = dir.file(name);
        WriteWav(path, programme.rate, programme.channels, samples);

        meters.emplace_back(ebur128_init(static_cast<unsigned>(programme.channels),
                                         static_cast<unsigned long>(programme.rate), EBUR128_MODE_I));
        ASSERT_TRUE(meters.back());
        ASSERT_EQ(ebur128_add_frames_float(meters.back().get(), samples.data(),
                                           samples.size() / static_cast<std::size_t>(programme.channels)),
                  EBUR128_SUCCESS);
        states.push_back(meters.back().get());

        reports.emplace_back();
        ASSERT_EQ(MeasureProgramme(path.string(), nullptr, nullptr, &reports.back()), 0);
        energies.push_back({reports.back().series.energies(), reports.back().series.size()});
    }
    double expected = 0.0;
    ASSERT_EQ(ebur128_loudness_global_multiple(states.data(), states.size(), &expected), EBUR128_SUCCESS);

    SetLoudness set{};
    ASSERT_TRUE(MeasureSetLoudness(energies.data(), energies.size(), &set));
    if (std::isinf(expected)) {
        EXPECT_EQ(set.integrated, expected);
    } else {
        // The same blocks: far closer than the tenth the figure is printed to.
        EXPECT_NEAR(set.integrated, expected, 1e-6);
    }
}

const std::vector<double> kAlbumTrack = {-20, -24, -18, -30, -22, -21, -26, -19};

INSTANTIATE_TEST_SUITE_P(
    Sets, SetLoudnessTest,
    ::testing::Values(
        SetCase{
            "album_of_different_loudness",
            {{48000, 2, kAlbumTrack, 8.0}, {48000, 2, {-35, -38, -33}, 9.0}, {48000, 2, {-14, -16}, 7.5}}},
        SetCase{"rates_mixed",
                {{44100, 2, kAlbumTrack, 6.0}, {48000, 2, {-30, -26}, 5.0}, {96000, 2, {-22}, 3.0}}},
        SetCase{"mono_beside_stereo", {{48000, 2, kAlbumTrack, 6.0}, {48000, 1, {-20, -25}, 6.0}}},
        // The quiet programme is all below the 10 LU relative gate of the
        // whole (though above its own), and above a gate 20 LU down.
        SetCase{"quiet_programme_gated_out_by_the_set", {{48000, 2, {-15}, 6.0}, {48000, 2, {-30}, 6.0}}},
        SetCase{"silence_and_a_programme_too_short",
                {{48000, 2, {-200}, 5.0}, {48000, 2, kAlbumTrack, 6.0}, {48000, 2, {-10}, 0.35}}},
        SetCase{"nothing_above_the_absolute_gate", {{48000, 2, {-200}, 2.0}, {48000, 2, {-80}, 2.0}}}),
    [](const auto& test) { return std::string(test.param.name); });

// The set's gating on programmes of steady levels, whose blocks are each
// its programme's level: 400 ms blocks taken within each programme, the
// relative gate 10 LU below the power mean of the blocks over the
// absolute gate, and one block enough for a loudness.
struct Steady {
    std::size_t steps;
    double lufs;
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

TEST_P(SetGatingTest, GatesTheBlocksOfEveryProgramme)
{
    std::vector<std::vector<double>> steps;
    std::vector<StepEnergies> programmes;
    for (const Steady& programme : GetParam().programmes) {
        steps.emplace_back(programme.steps, EnergyOf(programme.lufs));
    }
    for (const std::vector<double>& energies : steps) {
        programmes.push_back({energies.data(), energies.size()});
    }
    SetLoudness set{};
    ASSERT_TRUE(MeasureSetLoudness(programmes.data(), programmes.size(), &set));
    if (std::isinf(GetParam().integrated)) {
        EXPECT_EQ(set.integrated, GetParam().integrated);
    } else {
        EXPECT_NEAR(set.integrated, GetParam().integrated, 1e-9);
    }
}

// Beside a programme at -20 LUFS as long as it, a quiet one meets a gate
// near -32.79 LUFS.
INSTANTIATE_TEST_SUITE_P(Gates, SetGatingTest,
                         ::testing::Values(GatedSet{"quiet_programme_just_over_the_relative_gate_counts",
                                                    {{100, -20.0}, {100, -32.75}},
                                                    Mean({{97, -20.0}, {97, -32.75}})},
                                           GatedSet{"quiet_programme_just_under_the_relative_gate_is_dropped",
                                                    {{100, -20.0}, {100, -32.85}},
                                                    -20.0},
                                           GatedSet{"blocks_of_four_steps_within_each_programme",
                                                    {{20, -20.0}, {100, -30.0}},
                                                    Mean({{17, -20.0}, {97, -30.0}})},
                                           GatedSet{
                                               "one_block_is_a_loudness", {{4, -20.0}, {3, -10.0}}, -20.0},
                                           GatedSet{"no_block_is_none", {{3, -20.0}, {3, -10.0}}, -HUGE_VAL}),
                         [](const auto& test) { return std::string(test.param.name); });

// A set of one file is that file: its integrated loudness as the file's
// meter gives it, its range exactly the file's.
TEST(SetLoudness, OfOneProgrammeIsTheProgrammes)
{
    const TempDir dir;
    const Programme programme{44100, 2, kAlbumTrack, 8.0};
    WriteWav(dir.file("one.wav"), programme.rate, programme.channels, Samples(programme, 7));
    ProgrammeMeasurement report{};
    ASSERT_EQ(MeasureProgramme(dir.file("one.wav").string(), nullptr, nullptr, &report), 0);
    const StepEnergies one{report.series.energies(), report.series.size()};
    SetLoudness set{};
    ASSERT_TRUE(MeasureSetLoudness(&one, 1, &set));
    EXPECT_EQ(std::rint(set.integrated * 10.0) / 10.0, report.integrated);
    EXPECT_EQ(set.range.low, report.rangeLevels.low);
    EXPECT_EQ(set.range.high, report.rangeLevels.high);
    EXPECT_EQ(std::rint(set.range.width * 10.0) / 10.0, report.range);
}

}  // namespace
