// Every vector set this processor runs, through one table of inputs, against
// the plain rules its kernels vectorise: the half-band stages of the
// oversampler and the peak scan. The portable set is held to the same rules,
// so every set's output is the portable one's, sample for sample. A set the
// processor cannot run is skipped, and says so.

#include "dsp/Oversampler.h"
#include "dsp/VectorKernels.h"

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Frame counts around the vector widths (8 and 16 floats, and four vectors at
// a time), the taps of the two stages (6 and 24), the oversampler's blocks
// (256 frames, also the input it moves into a stage at once), and a few
// blocks and more.
constexpr std::size_t kLengths[] = {1,   2,   3,   5,   6,   7,   8,    9,    15,   16,   17,  23,
                                    24,  25,  31,  32,  33,  47,  63,   64,   65,   127,  128, 129,
                                    255, 256, 257, 511, 513, 767, 1025, 2047, 2048, 2049, 4097};

// Every channel count of the common layouts, and two wider ones, which the
// kernels take frame by frame.
constexpr unsigned kChannelCounts[] = {1, 2, 3, 4, 5, 6, 7, 8, 12, 17};

std::string SetName(VectorSet set)
{
    switch (set) {
    case VectorSet::Avx512: return "Avx512";
    case VectorSet::Avx2: return "Avx2";
    default: return "Portable";
    }
}

class VectorSetTest : public ::testing::TestWithParam<VectorSet> {
protected:
    void SetUp() override
    {
        if (!CanRun(GetParam())) {
            GTEST_SKIP() << "this processor cannot run the " << SetName(GetParam()) << " kernels";
        }
    }

    const VectorKernels& kernels() const { return KernelsFor(GetParam()); }
};

std::vector<float> Noise(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> level(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& s : samples) {
        s = level(random);
    }
    return samples;
}

// One stage by its definition, over the frames of x from skip on to skip
// before its end: those frames pass through as the even output frames, and
// each odd one is the weighted sum over the taps, nearest first, of the
// frames of x on either side, silence beyond x.
std::vector<float> PlainStage(const std::vector<float>& x, unsigned channels, const std::vector<float>& c,
                              std::size_t skip = 0)
{
    const auto frames = static_cast<std::ptrdiff_t>(x.size() / channels);
    const auto first = static_cast<std::ptrdiff_t>(skip);
    const auto at = [&](std::ptrdiff_t frame, unsigned channel) {
        return frame < 0 || frame >= frames ? 0.0f : x[static_cast<std::size_t>(frame) * channels + channel];
    };
    std::vector<float> out(2 * (x.size() - 2 * skip * channels));
    for (std::ptrdiff_t j = first; j < frames - first; ++j) {
        for (unsigned ch = 0; ch < channels; ++ch) {
            float sum = 0.0f;
            for (std::size_t k = 0; k < c.size(); ++k) {
                const auto offset = static_cast<std::ptrdiff_t>(k);
                sum += c[k] * (at(j - offset, ch) + at(j + offset + 1, ch));
            }
            const auto even = static_cast<std::size_t>(2 * (j - first)) * channels + ch;
            out[even] = at(j, ch);
            out[even + channels] = sum;
        }
    }
    return out;
}

// The stages one after the other over the input with silence on either side,
// cut to the input's frames: the second stage reads the first's output beside
// them as anywhere else. The silence is as long as the second stage's taps,
// more than it reads of the first's output.
std::vector<float> PlainOversampled(const std::vector<float>& x, unsigned channels, unsigned factor)
{
    if (factor == 2) {
        return PlainStage(x, channels, SharpStageWeights());
    }
    const std::size_t silence = ShortStageWeights().size();
    std::vector<float> padded((2 * silence) * channels + x.size(), 0.0f);
    std::copy(x.begin(), x.end(), padded.begin() + static_cast<std::ptrdiff_t>(silence * channels));
    return PlainStage(PlainStage(padded, channels, SharpStageWeights()), channels, ShortStageWeights(),
                      2 * silence);
}

// The oversampler's whole output, the input written in pieces of piece frames
// and read with room for room frames at a time.
std::vector<float> Oversampled(const VectorKernels& kernels, const std::vector<float>& x, unsigned channels,
                               unsigned factor, std::size_t piece, std::size_t room)
{
    Oversampler oversampler(factor, channels, kernels);
    const std::size_t frames = x.size() / channels;
    std::vector<float> out;
    std::vector<float> buffer(room * channels);
    std::size_t written = 0;
    bool ended = false;
    for (;;) {
        if (const std::size_t count = oversampler.read(buffer.data(), room); count > 0) {
            out.insert(out.end(), buffer.begin(),
                       buffer.begin() + static_cast<std::ptrdiff_t>(count * channels));
        } else if (written < frames) {
            const std::size_t next = std::min(piece, frames - written);
            oversampler.write(x.data() + written * channels, next);
            written += next;
        } else if (!ended) {
            oversampler.end();
            ended = true;
        } else {
            return out;
        }
    }
}

// The index of the first sample whose bits differ, or the size of the shorter.
std::size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) {
            return i;
        }
    }
    return a.size() == b.size() ? std::numeric_limits<std::size_t>::max() : n;
}

TEST_P(VectorSetTest, OversamplesAsThePlainStages)
{
    struct Feeding {
        std::size_t piece;  // frames written at a time
        std::size_t room;   // frames read at a time
    };
    constexpr Feeding kFeedings[] = {{1u << 20, 4096}, {37, 6}};
    for (const unsigned factor : {2u, 4u}) {
        for (const unsigned channels : kChannelCounts) {
            for (const std::size_t frames : kLengths) {
                const std::vector<float> x =
                    Noise(frames * channels, channels * 7919u + static_cast<unsigned>(frames));
                const std::vector<float> expected = PlainOversampled(x, channels, factor);
                for (const Feeding feeding : kFeedings) {
                    const std::vector<float> out =
                        Oversampled(kernels(), x, channels, factor, feeding.piece, feeding.room);
                    ASSERT_EQ(FirstDifference(out, expected), std::numeric_limits<std::size_t>::max())
                        << "x" << factor << ", " << channels << " channels, " << frames
                        << " frames in pieces of " << feeding.piece << ", read " << feeding.room
                        << " at a time: " << out.size() << " samples out of " << expected.size();
                }
            }
        }
    }
}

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

TEST_P(VectorSetTest, ScanFindsTheLargestMagnitudeAnywhere)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> level(-0.5f, 0.5f);
    for (const std::size_t frames : kLengths) {
        const std::size_t count = frames * 2;
        std::vector<float> samples(count);
        for (float& s : samples) {
            s = level(random);
        }
        for (std::size_t loudest = 0; loudest < count; loudest += 1 + count / 7) {
            auto probe = samples;
            probe[loudest] = (loudest % 2) ? -0.9f : 0.9f;
            EXPECT_EQ(kernels().scanPeak(probe.data(), count, 0.0f), 0.9f)
                << count << " samples, at " << loudest;
        }
        EXPECT_EQ(kernels().scanPeak(samples.data(), count, 0.0f), PlainPeak(samples, count, 0.0f)) << count;
        EXPECT_EQ(kernels().scanPeak(samples.data(), count, 2.0f), 2.0f) << "an earlier peak stands";
    }
    EXPECT_EQ(kernels().scanPeak(nullptr, 0, 0.25f), 0.25f);
}

TEST_P(VectorSetTest, NaNNeverRaisesThePeak)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> samples(200, 0.25f);
    for (std::size_t i = 0; i < samples.size(); i += 3) {
        samples[i] = nan;
    }
    samples[101] = -0.5f;
    EXPECT_EQ(kernels().scanPeak(samples.data(), samples.size(), 0.0f), 0.5f);
    const std::vector<float> allNan(100, nan);
    EXPECT_EQ(kernels().scanPeak(allNan.data(), allNan.size(), 0.0f), 0.0f);
    const std::vector<float> infinite{0.5f, -INFINITY, 0.25f};
    EXPECT_EQ(kernels().scanPeak(infinite.data(), infinite.size(), 0.0f), INFINITY);
}

// Each channel's peak as a plain loop over the frames.
std::vector<float> PlainChannelPeaks(const std::vector<float>& frames, std::size_t channels, float peak)
{
    std::vector<float> peaks(channels, peak);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const float v = std::fabs(frames[i]);
        if (v > peaks[i % channels]) {
            peaks[i % channels] = v;
        }
    }
    return peaks;
}

// Every channel count a block of vectors can split in (one, a few, more
// than a vector holds, the most), over lengths that end inside a block and
// on its edge: each channel's own peak, wherever it falls, and none raised
// by another's.
TEST_P(VectorSetTest, ChannelScanKeepsEachChannelApart)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<float> level(-0.5f, 0.5f);
    for (const std::size_t channels : {1, 2, 3, 5, 6, 8, 12, 16, 17, 24, 64}) {
        for (const std::size_t frames : kLengths) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << frames << " frames");
            std::vector<float> samples(frames * channels);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                samples[i] =
                    level(random) * static_cast<float>(1 + i % channels) / static_cast<float>(channels);
            }
            std::vector<float> peaks(channels, 0.0f);
            kernels().scanChannelPeaks(samples.data(), frames, channels, peaks.data());
            EXPECT_EQ(peaks, PlainChannelPeaks(samples, channels, 0.0f));
            for (std::size_t loudest = 0; loudest < samples.size(); loudest += 1 + samples.size() / 5) {
                auto probe = samples;
                probe[loudest] = (loudest % 2) ? -0.9f : 0.9f;
                std::vector<float> raised(channels, 0.0f);
                kernels().scanChannelPeaks(probe.data(), frames, channels, raised.data());
                EXPECT_EQ(raised, PlainChannelPeaks(probe, channels, 0.0f)) << "at " << loudest;
                EXPECT_EQ(raised[loudest % channels], 0.9f);
            }
            std::vector<float> earlier(channels, 2.0f);
            kernels().scanChannelPeaks(samples.data(), frames, channels, earlier.data());
            EXPECT_EQ(earlier, std::vector<float>(channels, 2.0f)) << "an earlier peak stands";
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> withNan(3 * 100, 0.25f);
    for (std::size_t i = 0; i < withNan.size(); i += 4) {
        withNan[i] = nan;
    }
    withNan[31] = -0.5f;
    std::vector<float> peaks(3, 0.0f);
    kernels().scanChannelPeaks(withNan.data(), 100, 3, peaks.data());
    EXPECT_EQ(peaks, (std::vector<float>{0.25f, 0.5f, 0.25f}));
}

std::string ParamName(const ::testing::TestParamInfo<VectorSet>& set)
{
    return SetName(set.param);
}

INSTANTIATE_TEST_SUITE_P(Sets, VectorSetTest, ::testing::ValuesIn(kVectorSets), ParamName);

#if defined(__x86_64__)
// The widest set this processor and its system run, asked of the processor
// itself: the feature bits of cpuid, and the register state the system saves
// (xgetbv), as the kernels of each set need them.
VectorSet WidestOfThisProcessor()
{
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_FMA)) {
        return VectorSet::Portable;
    }
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    asm("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    const bool ymm = (low & 0x6) == 0x6;
    const bool zmm = (low & 0xe6) == 0xe6;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || !ymm || !(b & bit_AVX2)) {
        return VectorSet::Portable;
    }
    const unsigned avx512 = bit_AVX512F | bit_AVX512VL | bit_AVX512BW | bit_AVX512DQ;
    return zmm && (b & avx512) == avx512 ? VectorSet::Avx512 : VectorSet::Avx2;
}
#else
VectorSet WidestOfThisProcessor()
{
    return VectorSet::Portable;
}
#endif

// The tool runs the widest set the processor has, and each set's entry hands
// out that set's own kernels: every set gives the same samples, so only which
// kernels are chosen tells them apart.
TEST(VectorChoiceTest, TheWidestSetRuns)
{
    const VectorSet chosen = ChosenVectorSet();
    std::printf("vector set chosen on this processor: %s\n", SetName(chosen).c_str());
    EXPECT_EQ(SetName(chosen), SetName(WidestOfThisProcessor()));
    for (const VectorSet set : kVectorSets) {
        EXPECT_EQ(CanRun(set), set <= WidestOfThisProcessor()) << SetName(set);
    }
    EXPECT_EQ(&ChosenKernels(), &KernelsFor(chosen));
#if defined(__x86_64__)
    for (const VectorSet set : kVectorSets) {
        for (const VectorSet other : kVectorSets) {
            if (set < other) {
                EXPECT_NE(KernelsFor(set).halfbandStage, KernelsFor(other).halfbandStage)
                    << SetName(set) << " and " << SetName(other);
                EXPECT_NE(KernelsFor(set).scanPeak, KernelsFor(other).scanPeak)
                    << SetName(set) << " and " << SetName(other);
                EXPECT_NE(KernelsFor(set).scanChannelPeaks, KernelsFor(other).scanChannelPeaks)
                    << SetName(set) << " and " << SetName(other);
            }
        }
    }
#endif
}

}  // namespace
