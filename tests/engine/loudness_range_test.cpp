// The loudness range read from a series of 100 ms energies: which blocks it
// takes, its gates and its percentiles.

#include "engine/LoudnessRange.h"
#include "engine/LoudnessSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Steps of one level.
struct Span {
    std::size_t steps;
    double lufs;
};

LoudnessSeries SeriesOf(const std::vector<Span>& spans)
{
    LoudnessSeries series;
    for (const Span& run : spans) {
        for (std::size_t i = 0; i < run.steps; ++i) {
            EXPECT_TRUE(series.append(EnergyOf(run.lufs)));
        }
    }
    return series;
}

LoudnessRange RangeOf(const LoudnessSeries& series)
{
    LoudnessRange range{};
    EXPECT_TRUE(MeasureRange(series, &range));
    return range;
}

TEST(LoudnessSeriesTest, MomentaryAndShortTermAreMeansOfTheStepsEndingThere)
{
    const LoudnessSeries series = SeriesOf({{30, -40.0}, {4, -20.0}});
    EXPECT_NEAR(series.momentary(33), -20.0, 1e-9);
    EXPECT_NEAR(series.momentary(32), LoudnessOf((3 * EnergyOf(-20.0) + EnergyOf(-40.0)) / 4), 1e-9);
    EXPECT_NEAR(series.shortTerm(33), LoudnessOf((4 * EnergyOf(-20.0) + 26 * EnergyOf(-40.0)) / 30), 1e-9);
    // Before the first step there is silence.
    EXPECT_NEAR(series.momentary(0), -40.0 - 10.0 * std::log10(4.0), 1e-9);
    EXPECT_NEAR(series.shortTerm(28), -40.0 - 10.0 * std::log10(30.0 / 29.0), 1e-9);
}

TEST(LoudnessSeriesTest, GrowsAndKeepsEveryStep)
{
    LoudnessSeries series;
    for (int i = 0; i < 100000; ++i) {
        ASSERT_TRUE(series.append(i));
    }
    ASSERT_EQ(series.size(), 100000u);
    for (int i = 0; i < 100000; i += 997) {
        EXPECT_EQ(series.energy(static_cast<std::size_t>(i)), i);
    }

    const LoudnessSeries moved = std::move(series);
    EXPECT_EQ(moved.size(), 100000u);
    EXPECT_EQ(moved.energy(99999), 99999);
    EXPECT_EQ(series.size(), 0u);  // moved from, it is left empty and usable
    ASSERT_TRUE(series.append(1.0));
    EXPECT_EQ(series.energy(0), 1.0);
}

// The first block ends with the 30th step: under 3 s there is no range, and
// with one block none either.
TEST(LoudnessRangeTest, NeedsTwoWholeBlocks)
{
    const LoudnessRange none = RangeOf(SeriesOf({{15, -40.0}, {14, -10.0}}));
    EXPECT_EQ(none.low, -HUGE_VAL);
    EXPECT_EQ(none.high, -HUGE_VAL);
    EXPECT_EQ(none.width, 0.0);

    const double one = LoudnessOf((15 * EnergyOf(-40.0) + 15 * EnergyOf(-10.0)) / 30);
    const LoudnessRange single = RangeOf(SeriesOf({{15, -40.0}, {15, -10.0}}));
    EXPECT_NEAR(single.low, one, 1e-9);
    EXPECT_NEAR(single.high, one, 1e-9);
    EXPECT_EQ(single.width, 0.0);

    const LoudnessRange two = RangeOf(SeriesOf({{15, -40.0}, {16, -10.0}}));
    EXPECT_NEAR(two.low, one, 1e-9);
    EXPECT_NEAR(two.high, LoudnessOf((14 * EnergyOf(-40.0) + 16 * EnergyOf(-10.0)) / 30), 1e-9);
    EXPECT_GT(two.width, 0.2);
}

TEST(LoudnessRangeTest, SilenceHasNoRange)
{
    LoudnessSeries series;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(series.append(0.0));
    }
    const LoudnessRange range = RangeOf(series);
    EXPECT_EQ(range.low, -HUGE_VAL);
    EXPECT_EQ(range.width, 0.0);
}

// Long runs, the loudest last: the percentiles fall in the runs, away from
// the 29 blocks that span two of them.
struct GateCase {
    const char* name;
    std::vector<Span> runs;
    double low;  // the 10th percentile: the quieter run when it passes the gates
};

std::ostream& operator<<(std::ostream& out, const GateCase& c)
{
    return out << c.name;
}

class GateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(GateTest, QuietRunCountsOnlyWhenItPasses)
{
    const GateCase& c = GetParam();
    const double loud = c.runs.back().lufs;
    const LoudnessRange range = RangeOf(SeriesOf(c.runs));
    EXPECT_NEAR(range.low, c.low, 1e-9);
    EXPECT_NEAR(range.high, loud, 1e-9);
    EXPECT_NEAR(range.width, loud - c.low, 1e-9);
}

// With a quiet run as long as the loud one, the power mean lies 3 dB below
// the loud run and the relative gate 23 LU below it. Blocks under the
// absolute gate do not count towards that mean: counting a run at -80 LUFS
// as long again would lower the gate by 1.7 LU.
INSTANTIATE_TEST_SUITE_P(
    Gates, GateTest,
    ::testing::Values(
        GateCase{"relative_gate_passes_19_5_below_the_mean", {{600, -42.5}, {600, -20.0}}, -42.5},
        GateCase{"relative_gate_passes_19_97_below_the_mean", {{600, -42.96}, {600, -20.0}}, -42.96},
        GateCase{"relative_gate_drops_20_5_below_the_mean", {{600, -43.5}, {600, -20.0}}, -20.0},
        GateCase{"relative_gate_from_the_blocks_over_the_absolute_gate",
                 {{600, -80.0}, {600, -43.5}, {600, -20.0}},
                 -20.0},
        GateCase{"absolute_gate_passes_minus_69_5", {{600, -69.5}, {600, -60.0}}, -69.5},
        GateCase{"absolute_gate_passes_minus_69_95", {{600, -69.95}, {600, -60.0}}, -69.95},
        GateCase{"absolute_gate_drops_minus_70_5", {{600, -70.5}, {600, -60.0}}, -60.0}),
    [](const auto& test) { return std::string(test.param.name); });

// A block of exactly -70 LUFS is not below the gate: 29 silent steps and one
// of thirty times the gate's energy make thirty blocks of the gate's energy
// exactly, and silence after them.
TEST(LoudnessRangeTest, ABlockAtTheAbsoluteGateCounts)
{
    const double gate = EnergyOf(-70.0);
    ASSERT_EQ(30.0 * gate / 30.0, gate) << "the block's mean is not the gate's energy";
    LoudnessSeries series;
    for (std::size_t i = 0; i < 100; ++i) {
        ASSERT_TRUE(series.append(i == 29 ? 30.0 * gate : 0.0));
    }
    const LoudnessRange range = RangeOf(series);
    EXPECT_EQ(range.low, LoudnessOf(gate));
    EXPECT_EQ(range.high, LoudnessOf(gate));
    EXPECT_EQ(range.width, 0.0);
}

TEST(LoudnessRangeTest, AbsoluteGateDropsEverythingBelowIt)
{
    const LoudnessRange range = RangeOf(SeriesOf({{600, -70.5}}));
    EXPECT_EQ(range.low, -HUGE_VAL);
    EXPECT_EQ(range.width, 0.0);
}

// blocks blocks whose energies rise in equal steps from -30 to -20 LUFS:
// step i + 30 is step i plus a constant, so that each block is the one before
// plus a thirtieth of it. Sorted, the blocks stay in their order.
LoudnessSeries RisingBlocks(std::size_t blocks)
{
    const double first = EnergyOf(-30.0);
    const double rise = 30.0 * (EnergyOf(-20.0) - first) / static_cast<double>(blocks - 1);
    LoudnessSeries series;
    for (std::size_t i = 0; i < blocks + 29; ++i) {
        EXPECT_TRUE(series.append(first + rise * static_cast<double>(i / 30)));
    }
    return series;
}

double RisingBlock(std::size_t blocks, std::size_t rank)
{
    return LoudnessOf(EnergyOf(-30.0) + (EnergyOf(-20.0) - EnergyOf(-30.0)) * static_cast<double>(rank - 1) /
                                            static_cast<double>(blocks - 1));
}

struct RankCase {
    std::size_t blocks;
    std::size_t lowRank;  // 1 for the quietest block
    std::size_t highRank;
};

std::ostream& operator<<(std::ostream& out, const RankCase& c)
{
    return out << c.blocks << " blocks";
}

class PercentileTest : public ::testing::TestWithParam<RankCase> {};

// The percentile p of n blocks is the block of rank n * p, rounded to the
// nearest, halves up.
TEST_P(PercentileTest, IsTheBlockOfTheRoundedRank)
{
    const RankCase c = GetParam();
    const LoudnessRange range = RangeOf(RisingBlocks(c.blocks));
    EXPECT_NEAR(range.low, RisingBlock(c.blocks, c.lowRank), 1e-9);
    EXPECT_NEAR(range.high, RisingBlock(c.blocks, c.highRank), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Ranks, PercentileTest,
                         ::testing::Values(RankCase{2, 1, 2}, RankCase{14, 1, 13}, RankCase{15, 2, 14},
                                           RankCase{71, 7, 67}, RankCase{75, 8, 71}, RankCase{90, 9, 86},
                                           RankCase{1000, 100, 950}),
                         [](const auto& test) { return std::to_string(test.param.blocks); });

}  // namespace
