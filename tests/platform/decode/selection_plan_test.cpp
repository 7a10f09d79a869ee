// Where a selection's streams line up: the programme starts where every
// stream has begun, or at the part's start if later, each stream dropping
// what comes before; it holds the frames to the part's end, and its length
// is known from the streams whose length is.

#include "decode/SelectionPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the frame arithmetic of a selection in three steps. FrameAt turns seconds into a frame;
// PlanSelection turns the streams' starts and the part's bounds into a start frame, a skip for
// each stream and a frame count; PlannedLength takes that plan with the streams' lengths and tells
// how long it runs. Starts, skips and lengths are matched by index, so their order must agree.
TEST(SelectionPlanTest, FramesOfATimeToTheNearest)
{
    // 5.0213 s at 48000 is 241022.4 frames and goes down to 241022. A negative time gives frame 0,
    // and one too large for a 64-bit count, infinity included, gives kNoEnd.
    const struct {
        double seconds;
        double rate;
        std::int64_t frame;
    } cases[] = {
        {0.0, 48000, 0},
        {50.0, 48000, 2400000},
        {5.0213, 48000, 241022},
        {5.0213125, 48000, 241023},  // halfway up
        {1.0 / 96000 - 1e-12, 48000, 0},
        {-3.0, 48000, 0},
        {HUGE_VAL, 48000, kNoEnd},
        {1e300, 48000, kNoEnd},
        {0.1, 44100, 4410},
        {2.5, 44100, 110250},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameAt(c.seconds, c.rate), c.frame) << c.seconds << " s at " << c.rate;
    }
}

// The start frame is the largest of the stream starts and the part's start, and a skip is that
// frame less the stream's own start: with starts 0 and 768 and a part from 1 s, 48000 and 48000 -
// 768 = 47232. The frame count runs from there to the part's end, and is 0 when the end comes
// first.
TEST(SelectionPlanTest, TheProgrammeStartsWhereEveryStreamHasBegun)
{
    const struct {
        const char* what;
        std::vector<std::int64_t> starts;
        double start;
        double end;
        std::int64_t startFrame;
        std::vector<std::int64_t> skips;
        std::int64_t frames;
    } cases[] = {
        {"together, whole", {0, 0}, 0.0, HUGE_VAL, 0, {0, 0}, kNoEnd},
        {"one later", {0, 768}, 0.0, HUGE_VAL, 768, {768, 0}, kNoEnd},
        {"one earlier than the file", {-1024, 0}, 0.0, HUGE_VAL, 0, {1024, 0}, kNoEnd},
        {"a part", {0, 0}, 1.0, 3.0, 48000, {48000, 48000}, 96000},
        {"a part after the later start", {0, 768}, 1.0, 2.0, 48000, {48000, 47232}, 48000},
        {"a part before the later start", {0, 96000}, 1.0, 3.0, 96000, {96000, 0}, 48000},
        {"a part that ends before the streams begin", {96000}, 0.0, 1.0, 96000, {0}, 0},
        {"an end before the start", {0}, 2.0, 1.0, 96000, {96000}, 0},
        {"an end only", {0}, 0.0, 0.5, 0, {0}, 24000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SelectionPlan plan = PlanSelection(c.starts, c.start, c.end, 48000);
        EXPECT_EQ(plan.startFrame, c.startFrame);
        EXPECT_EQ(plan.skips, c.skips);
        EXPECT_EQ(plan.frames, c.frames);
    }
}

TEST(SelectionPlanTest, TheLengthIsThatOfTheShortestKnownStream)
{
    // A stream ends at its start plus its length, and the earliest end counts, less the plan's
    // start frame. Starts 0 and 300 with lengths 1000 and 500 end at 1000 and 800, so 800 - 300 =
    // 500 remain. An input length of 0 means unknown and is left out; with none known the part's
    // end decides, and without one the result is 0.
    const struct {
        const char* what;
        std::vector<std::int64_t> starts;
        std::vector<std::int64_t> lengths;
        double end;
        std::int64_t length;
    } cases[] = {
        {"equal", {0, 0}, {1000, 1000}, HUGE_VAL, 1000},
        {"the shorter", {0, 0}, {1000, 600}, HUGE_VAL, 600},
        {"one unknown", {0, 0}, {0, 600}, HUGE_VAL, 600},
        {"none known", {0, 0}, {0, 0}, HUGE_VAL, 0},
        {"none known, a part", {0, 0}, {0, 0}, 0.01, 480},
        {"the part is shorter", {0, 0}, {1000, 1000}, 0.01, 480},
        {"a later start", {0, 100}, {1000, 1000}, HUGE_VAL, 900},
        {"the part ends first, after the later start", {0, 100}, {100000, 100000}, 0.5, 23900},
        {"an end by its start", {0, 300}, {1000, 500}, HUGE_VAL, 500},
        {"a stream that ends before the other begins", {0, 2000}, {1000, 1000}, HUGE_VAL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SelectionPlan plan = PlanSelection(c.starts, 0.0, c.end, 48000);
        EXPECT_EQ(PlannedLength(plan, c.starts, c.lengths), c.length);
    }
}

}  // namespace
