// The vectorised peak scan against the plain rule: the largest magnitude, a
// NaN never counting.

#include "VectorKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

float PlainPeak(const std::vector<float>& samples, std::size_t count, float peak)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float v = std::fabs(samples[i]);
        if (v > peak) {
            peak = v;
        }
    }
    return peak;
}

TEST(PeakScanTest, FindsTheLargestMagnitudeAnywhere)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> level(-0.5f, 0.5f);
    for (const std::size_t count : {0u, 1u, 7u, 31u, 64u, 65u, 1000u, 4099u}) {
        std::vector<float> samples(count);
        for (float& s : samples) {
            s = level(random);
        }
        for (std::size_t loudest = 0; loudest < count; loudest += 1 + count / 7) {
            auto probe = samples;
            probe[loudest] = (loudest % 2) ? -0.9f : 0.9f;
            EXPECT_EQ(ScanPeak(probe.data(), count, 0.0f), 0.9f) << count << " samples, at " << loudest;
        }
        EXPECT_EQ(ScanPeak(samples.data(), count, 0.0f), PlainPeak(samples, count, 0.0f)) << count;
        EXPECT_EQ(ScanPeak(samples.data(), count, 2.0f), 2.0f) << "an earlier peak stands";
    }
}

TEST(PeakScanTest, NaNNeverRaisesThePeak)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> samples(200, 0.25f);
    for (std::size_t i = 0; i < samples.size(); i += 3) {
        samples[i] = nan;
    }
    samples[101] = -0.5f;
    EXPECT_EQ(ScanPeak(samples.data(), samples.size(), 0.0f), 0.5f);
    const std::vector<float> allNan(100, nan);
    EXPECT_EQ(ScanPeak(allNan.data(), allNan.size(), 0.0f), 0.0f);
    const std::vector<float> infinite{0.5f, -INFINITY, 0.25f};
    EXPECT_EQ(ScanPeak(infinite.data(), infinite.size(), 0.0f), INFINITY);
}

}  // namespace
