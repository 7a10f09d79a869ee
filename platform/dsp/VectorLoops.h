// The loops of the vector kernels, written once over a vector type of GCC's
// vector extension. They are inlined into the entry points of
// VectorKernels.cpp, so that each is compiled for that entry's instruction
// set; include this header nowhere else.
#pragma once

#include "dsp/VectorKernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <utility>

namespace vector_loops {

using Vec4 = float __attribute__((vector_size(16)));
using Vec8 = float __attribute__((vector_size(32)));
using Vec16 = float __attribute__((vector_size(64)));

template <typename Vec>
inline constexpr std::size_t kLanes = sizeof(Vec) / sizeof(float);

inline constexpr std::size_t kMaxTaps = kMaxHalfbandTaps;

// The bits of a Vec. (An alias template would drop the vector attribute.)
using Bits4 = std::uint32_t __attribute__((vector_size(16)));
using Bits8 = std::uint32_t __attribute__((vector_size(32)));
using Bits16 = std::uint32_t __attribute__((vector_size(64)));
template <typename Vec>
using Bits = std::conditional_t<sizeof(Vec) == sizeof(Bits4), Bits4,
                                std::conditional_t<sizeof(Vec) == sizeof(Bits8), Bits8, Bits16>>;

template <typename Vec>
[[gnu::always_inline]] inline Vec Load(const float* p)
{
    Vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename Vec>
[[gnu::always_inline]] inline void Store(float* p, Vec v)
{
    std::memcpy(p, &v, sizeof v);
}

// The taps' weights, each in every lane of a vector.
template <typename Vec>
struct LaneWeights {
    LaneWeights(const float* c, std::size_t taps)
    {
        for (std::size_t k = 0; k < taps; ++k) {
            w[k] = Vec{} + c[k];
        }
    }
    Vec w[kMaxTaps];
};

// Frame sizes and tap counts are template arguments where the callers below
// know them, so that the compiler can fold them into the addresses and
// unroll a short filter; 0 takes them from the run-time argument.
template <std::size_t kFixed>
[[gnu::always_inline]] inline std::size_t Fixed(std::size_t value)
{
    return kFixed ? kFixed : value;
}

// Four vectors of odd samples, from at on (VectorKernels::halfbandStage):
// a[m] for the samples at + m * kL, whose frames before at the first tap, at
// itself, are even[m]. Four independent sums keep the multipliers busy.
template <typename Vec, std::size_t kC, std::size_t kTaps>
[[gnu::always_inline]] inline void FourOddSums(const float* at, std::size_t frameSize, const Vec* w,
                                               std::size_t taps, const Vec* even, Vec* a)
{
    constexpr std::size_t kL = kLanes<Vec>;
    const std::size_t size = Fixed<kC>(frameSize);
    for (std::size_t m = 0; m < 4; ++m) {
        a[m] = Vec{} + w[0] * (even[m] + Load<Vec>(at + m * kL + size));
    }
    for (std::size_t k = 1; k < Fixed<kTaps>(taps); ++k) {
        const float* before = at - k * size;
        const float* after = at + (k + 1) * size;
        for (std::size_t m = 0; m < 4; ++m) {
            a[m] += w[k] * (Load<Vec>(before + m * kL) + Load<Vec>(after + m * kL));
        }
    }
}

// One vector of odd samples from at on.
template <typename Vec, std::size_t kC, std::size_t kTaps>
[[gnu::always_inline]] inline Vec OddSums(const float* at, std::size_t frameSize, const Vec* w,
                                          std::size_t taps)
{
    const std::size_t size = Fixed<kC>(frameSize);
    Vec a{};
    for (std::size_t k = 0; k < Fixed<kTaps>(taps); ++k) {
        a += w[k] * (Load<Vec>(at - k * size) + Load<Vec>(at + (k + 1) * size));
    }
    return a;
}

// One odd sample, in the same order.
[[gnu::always_inline]] inline float OddSum(const float* at, std::size_t frameSize, const float* c,
                                           std::size_t taps)
{
    float a = 0.0f;
    for (std::size_t k = 0; k < taps; ++k) {
        a += c[k] * (*(at - k * frameSize) + at[(k + 1) * frameSize]);
    }
    return a;
}

// Lane p of the output vector half (0 or 1) made of the vectors even and odd,
// each kL / C frames of C samples: output frame n is even frame n / 2 when n
// is even and odd frame n / 2 when it is odd, and the odd vector's lanes come
// after the even one's.
template <std::size_t kL, std::size_t C, std::size_t Half, std::size_t P>
constexpr int InterleavedLane()
{
    constexpr std::size_t n = (Half * kL + P) / C;
    constexpr std::size_t lane = (n / 2) * C + (Half * kL + P) % C;
    return static_cast<int>(n % 2 == 0 ? lane : kL + lane);
}

template <typename Vec, std::size_t C, std::size_t Half, std::size_t... P>
[[gnu::always_inline]] inline Vec Interleaved(Vec even, Vec odd, std::index_sequence<P...>)
{
    return __builtin_shufflevector(even, odd, InterleavedLane<kLanes<Vec>, C, Half, P>()...);
}

// Stores the frames of even and odd alternating, two vectors from out on.
template <typename Vec, std::size_t C>
[[gnu::always_inline]] inline void StoreInterleaved(float* out, Vec even, Vec odd)
{
    constexpr auto kLaneIndices = std::make_index_sequence<kLanes<Vec>>{};
    Store(out, Interleaved<Vec, C, 0>(even, odd, kLaneIndices));
    Store(out + kLanes<Vec>, Interleaved<Vec, C, 1>(even, odd, kLaneIndices));
}

// The odd samples of the count samples from x, in vectors where they fill
// one: each vector goes to sink.vector(i, even, odd) with the input vector at
// the same place i, each sample left over to sink.sample(i, odd).
template <typename Vec, std::size_t kC, std::size_t kTaps, typename Sink>
[[gnu::always_inline]] inline void ForOddSamples(const float* x, std::size_t count, std::size_t frameSize,
                                                 const float* c, std::size_t taps, Sink& sink)
{
    constexpr std::size_t kL = kLanes<Vec>;
    const LaneWeights<Vec> weights(c, taps);
    std::size_t i = 0;
    for (; i + 4 * kL <= count; i += 4 * kL) {
        Vec even[4];
        Vec odd[4];
        for (std::size_t m = 0; m < 4; ++m) {
            even[m] = Load<Vec>(x + i + m * kL);
        }
        FourOddSums<Vec, kC, kTaps>(x + i, frameSize, weights.w, taps, even, odd);
        for (std::size_t m = 0; m < 4; ++m) {
            sink.vector(i + m * kL, even[m], odd[m]);
        }
    }
    for (; i + kL <= count; i += kL) {
        sink.vector(i, Load<Vec>(x + i), OddSums<Vec, kC, kTaps>(x + i, frameSize, weights.w, taps));
    }
    for (; i < count; ++i) {
        // From a pointer to the sample: an index i - k * frameSize would wrap
        // below zero for the first samples.
        sink.sample(i, OddSum(x + i, frameSize, c, taps));
    }
}

// Puts the odd samples and the input interleaved into out, frames of C
// samples, C a divisor of the lanes: in registers, a vector at a time.
template <typename Vec, std::size_t C>
struct InterleavingSink {
    const float* x;
    float* out;

    [[gnu::always_inline]] void vector(std::size_t i, Vec even, Vec odd) const
    {
        StoreInterleaved<Vec, C>(out + 2 * i, even, odd);
    }

    [[gnu::always_inline]] void sample(std::size_t i, float odd) const
    {
        const std::size_t frame = i / C;
        out[2 * frame * C + i % C] = x[i];
        out[(2 * frame + 1) * C + i % C] = odd;
    }
};

// Puts the odd samples into scratch.
template <typename Vec>
struct ScratchSink {
    float* scratch;

    [[gnu::always_inline]] void vector(std::size_t i, Vec, Vec odd) const { Store(scratch + i, odd); }
    [[gnu::always_inline]] void sample(std::size_t i, float odd) const { scratch[i] = odd; }
};

// VectorKernels::halfbandStage for frames of C samples, C a divisor of the
// lanes: the odd samples are interleaved with the input in registers.
template <typename Vec, std::size_t C, std::size_t kTaps>
[[gnu::always_inline]] inline void InterleavedStage(const float* x, std::size_t frames, const float* c,
                                                    std::size_t taps, float* out)
{
    InterleavingSink<Vec, C> sink{x, out};
    ForOddSamples<Vec, C, kTaps>(x, frames * C, C, c, taps, sink);
}

// VectorKernels::halfbandStage for any frame size: the odd samples go to
// scratch, and the frames are copied from there and from x. A frame of more
// than half a vector's samples, but not more than a vector's, is copied as a
// whole vector, whose lanes beyond the frame the next copy overwrites, as long
// as the vector ends within the output and within the frames x holds after
// its own; the rest frame by frame.
template <typename Vec, std::size_t kC, std::size_t kTaps>
[[gnu::always_inline]] inline void CopiedStage(const float* x, std::size_t frames, std::size_t givenFrameSize,
                                               const float* c, std::size_t taps, float* scratch, float* out)
{
    constexpr std::size_t kL = kLanes<Vec>;
    const std::size_t frameSize = Fixed<kC>(givenFrameSize);
    const std::size_t count = frames * frameSize;
    ScratchSink<Vec> sink{scratch};
    ForOddSamples<Vec, kC, kTaps>(x, count, frameSize, c, taps, sink);
    std::size_t j = 0;
    if (frameSize <= kL && kL < 2 * frameSize && kL <= (taps + 1) * frameSize) {
        for (; (2 * j + 1) * frameSize + kL <= 2 * count; ++j) {
            Store(out + 2 * j * frameSize, Load<Vec>(x + j * frameSize));
            Store(out + (2 * j + 1) * frameSize, Load<Vec>(scratch + j * frameSize));
        }
    }
    for (; j < frames; ++j) {
        std::memcpy(out + 2 * j * frameSize, x + j * frameSize, frameSize * sizeof(float));
        std::memcpy(out + (2 * j + 1) * frameSize, scratch + j * frameSize, frameSize * sizeof(float));
    }
}

// Segments of a block that the long stage lays side by side in scratch
// (SegmentedStage): enough that a row of one frame from each fills whole
// vectors.
template <typename Vec, std::size_t C>
inline constexpr std::size_t kSegments = kLanes<Vec> / std::gcd(kLanes<Vec>, C);

// Rows computed at a time, each sum in a register of its own.
inline constexpr std::size_t kRows = 4;

// Tap k of RowSums, J = k % kRows. The rows the taps read before and after
// each sum step by one row a tap: the row before sum m at tap k is the one
// before sum m - 1 at tap k - 1, and the row after it the one after sum
// m + 1. So they stay in registers, rotating through the kRows places of
// before and after: sum m's row before is at before[(m - k) % kRows], its row
// after at after[(m + k) % kRows]; each tap loads only the row before sum 0
// and the row after the last.
template <std::size_t J, typename Vec>
[[gnu::always_inline]] inline void RowTap(const float* r, std::size_t rowFloats, std::size_t k, Vec w,
                                          Vec* before, Vec* after, Vec* sums)
{
    before[(kRows - J) % kRows] = Load<Vec>(r - k * rowFloats);
    after[(kRows - 1 + J) % kRows] = Load<Vec>(r + (kRows + k) * rowFloats);
    for (std::size_t m = 0; m < kRows; ++m) {
        sums[m] += w * (before[(m + kRows - J) % kRows] + after[(m + J) % kRows]);
    }
}

// The odd samples of kRows rows from row r on, in one column of vectors of
// rows rowFloats apart: the same sums as OddSums, the taps reading rows in
// place of frames.
template <typename Vec>
[[gnu::always_inline]] inline void RowSums(const float* r, std::size_t rowFloats, const Vec* w,
                                           std::size_t taps, Vec* sums)
{
    static_assert(kRows == 4, "the taps below are unrolled by four");
    Vec before[kRows];
    Vec after[kRows];
    for (std::size_t m = 0; m < kRows; ++m) {
        before[m] = Load<Vec>(r + m * rowFloats);
    }
    for (std::size_t m = 0; m + 1 < kRows; ++m) {
        after[m] = before[m + 1];
    }
    after[kRows - 1] = Load<Vec>(r + kRows * rowFloats);
    for (std::size_t m = 0; m < kRows; ++m) {
        sums[m] = Vec{} + w[0] * (before[m] + after[m]);
    }
    std::size_t k = 1;
    for (; k + kRows <= taps; k += kRows) {
        RowTap<1>(r, rowFloats, k, w[k], before, after, sums);
        RowTap<2>(r, rowFloats, k + 1, w[k + 1], before, after, sums);
        RowTap<3>(r, rowFloats, k + 2, w[k + 2], before, after, sums);
        RowTap<0>(r, rowFloats, k + 3, w[k + 3], before, after, sums);
    }
    if (k < taps) {
        RowTap<1>(r, rowFloats, k, w[k], before, after, sums);
    }
    if (k + 1 < taps) {
        RowTap<2>(r, rowFloats, k + 1, w[k + 1], before, after, sums);
    }
    if (k + 2 < taps) {
        RowTap<3>(r, rowFloats, k + 2, w[k + 2], before, after, sums);
    }
}

// Lane P of vector i (Upper false) or i + H (Upper true) after the pieces of
// C floats of the two, a and b, are swapped across the diagonal at scale H:
// pieces whose index has bit H set in a trade places with those of b whose
// index has it clear.
template <std::size_t kL, std::size_t C, std::size_t H, bool Upper, std::size_t P>
constexpr int SwappedLane()
{
    constexpr std::size_t piece = P / C;
    constexpr std::size_t lane = P % C;
    if constexpr (!Upper) {
        return static_cast<int>((piece & H) ? kL + (piece ^ H) * C + lane : P);
    } else {
        return static_cast<int>((piece & H) ? kL + P : (piece | H) * C + lane);
    }
}

template <typename Vec, std::size_t C, std::size_t H, std::size_t... P>
[[gnu::always_inline]] inline void SwapPieces(Vec& a, Vec& b, std::index_sequence<P...>)
{
    const Vec lower = __builtin_shufflevector(a, b, SwappedLane<kLanes<Vec>, C, H, false, P>()...);
    b = __builtin_shufflevector(a, b, SwappedLane<kLanes<Vec>, C, H, true, P>()...);
    a = lower;
}

// Transposes the kL / C vectors of v as a square of pieces of C floats:
// piece j of vector i becomes piece i of vector j.
template <typename Vec, std::size_t C, std::size_t H = kLanes<Vec> / C / 2>
[[gnu::always_inline]] inline void TransposePieces(Vec* v)
{
    if constexpr (H > 0) {
        for (std::size_t i = 0; i < kLanes<Vec> / C; ++i) {
            if ((i & H) == 0) {
                SwapPieces<Vec, C, H>(v[i], v[i | H], std::make_index_sequence<kLanes<Vec>>{});
            }
        }
        TransposePieces<Vec, C, H / 2>(v);
    }
}

// Copies a frame of C samples from src to dst. A frame of more than half a
// vector is copied as a whole vector, whose lanes beyond the frame the next
// copy overwrites: dst and src must hold a vector's floats.
template <typename Vec, std::size_t C>
[[gnu::always_inline]] inline void CopyFrame(float* dst, const float* src)
{
    if constexpr (C <= kLanes<Vec> && kLanes<Vec> < 2 * C) {
        Store(dst, Load<Vec>(src));
    } else {
        std::memcpy(dst, src, C * sizeof(float));
    }
}

// Whether SegmentedStage takes frames of C samples: where a frame does not
// fill whole vectors, and the frames move between x and the rows as pieces
// of vectors, S at a time (C a divisor of the lanes), or each as a vector of
// its own (more than half a vector): smaller frames one by one cost more
// stores than the taps save loads. And at most four segments: cut in eight,
// a block of the oversampler's leaves each segment fewer frames than the
// rows of taps around it.
template <typename Vec, std::size_t C>
inline constexpr bool kSegmented = kSegments<Vec, C> > 1 && kSegments<Vec, C> <= 4 &&
                                   (kLanes<Vec> % C == 0 || 2 * C > kLanes<Vec>);

// VectorKernels::halfbandStage for many taps over frames of C samples where
// kSegmented holds. Loading the taps' frames straight from x costs two loads
// for every multiply, at offsets that no vector width divides, and the loads
// cannot keep up with the arithmetic; here the block is cut into S segments
// of n frames, and row t of scratch holds frame t of each segment side by
// side (S * C samples: whole vectors). A tap then steps a whole row, so the
// rows of one tap are those of the next moved by one (RowSums): each tap
// loads one row before and one after for kRows sums. The odd rows go to
// scratch after the input rows, and each output frame is written once. The
// frames beyond S * n, fewer than S * max(S, kRows), take StageOfSize's way;
// returns S * n.
template <typename Vec, std::size_t C, std::size_t kTaps>
[[gnu::always_inline]] inline std::size_t SegmentedStage(const float* x, std::size_t frames, const float* c,
                                                         std::size_t taps, float* scratch, float* out)
{
    constexpr std::size_t kL = kLanes<Vec>;
    constexpr std::size_t kS = kSegments<Vec, C>;
    constexpr std::size_t kRow = kS * C;
    // Pieces: S frames of a segment are one vector, and S rows transpose.
    constexpr bool kPieces = kL % C == 0;
    constexpr std::size_t kStep = kPieces ? std::max(kS, kRows) : kRows;
    const std::size_t n = frames / (kS * kStep) * kStep;
    if (n == 0) {
        return 0;
    }
    // Input rows from taps - 1 before the first frame to taps after the last.
    const std::size_t inputRows = n + 2 * taps - 1;
    const float* from = x - (taps - 1) * C;
    std::size_t t = 0;
    if constexpr (kPieces) {
        for (; t + kS <= inputRows; t += kS) {
            Vec v[kS];
            for (std::size_t s = 0; s < kS; ++s) {
                v[s] = Load<Vec>(from + (s * n + t) * C);
            }
            TransposePieces<Vec, C>(v);
            for (std::size_t j = 0; j < kS; ++j) {
                Store(scratch + (t + j) * kRow, v[j]);
            }
        }
    } else {
        // Row by row, so that the first rows the sums read were stored long
        // before: a load that spans stores still on their way waits for them.
        for (; t + 1 < inputRows; ++t) {
            for (std::size_t s = 0; s < kS; ++s) {
                CopyFrame<Vec, C>(scratch + t * kRow + s * C, from + (s * n + t) * C);
            }
        }
    }
    // The last rows frame by frame: a whole vector would reach past x.
    for (; t < inputRows; ++t) {
        for (std::size_t s = 0; s < kS; ++s) {
            std::memcpy(scratch + t * kRow + s * C, from + (s * n + t) * C, C * sizeof(float));
        }
    }
    float* odd = scratch + inputRows * kRow;
    const LaneWeights<Vec> weights(c, taps);
    for (t = 0; t < n; t += kRows) {
        for (std::size_t lane = 0; lane < kRow; lane += kL) {
            Vec sums[kRows];
            RowSums<Vec>(scratch + (t + taps - 1) * kRow + lane, kRow, weights.w, taps, sums);
            for (std::size_t m = 0; m < kRows; ++m) {
                Store(odd + (t + m) * kRow + lane, sums[m]);
            }
        }
    }
    if constexpr (kPieces) {
        for (t = 0; t < n; t += kS) {
            Vec v[kS];
            for (std::size_t j = 0; j < kS; ++j) {
                v[j] = Load<Vec>(odd + (t + j) * kRow);
            }
            TransposePieces<Vec, C>(v);
            for (std::size_t s = 0; s < kS; ++s) {
                const std::size_t j = s * n + t;
                StoreInterleaved<Vec, C>(out + 2 * j * C, Load<Vec>(x + j * C), v[s]);
            }
        }
    } else {
        // In the order of the output, so that each copy overwrites what the
        // one before put beyond its frame; the last frame exactly, within the
        // output.
        for (std::size_t s = 0; s < kS; ++s) {
            for (t = 0; t < n; ++t) {
                const std::size_t j = s * n + t;
                CopyFrame<Vec, C>(out + 2 * j * C, x + j * C);
                if (j + 1 < kS * n) {
                    CopyFrame<Vec, C>(out + (2 * j + 1) * C, odd + t * kRow + s * C);
                }
            }
        }
        std::memcpy(out + (2 * kS * n - 1) * C, odd + (n - 1) * kRow + (kS - 1) * C, C * sizeof(float));
    }
    return kS * n;
}

// Frames of C samples: interleaved in registers where C divides the lanes,
// else through scratch.
template <typename Vec, std::size_t C, std::size_t kTaps>
[[gnu::always_inline]] inline void UnsegmentedStage(const float* x, std::size_t frames, const float* c,
                                                    std::size_t taps, float* scratch, float* out)
{
    if constexpr (kLanes<Vec> % C == 0) {
        InterleavedStage<Vec, C, kTaps>(x, frames, c, taps, out);
    } else {
        CopiedStage<Vec, C, kTaps>(x, frames, C, c, taps, scratch, out);
    }
}

// The fewest taps that SegmentedStage takes: with fewer, moving the block
// into rows and out again costs more than the loads it saves.
inline constexpr std::size_t kSegmentedTaps = 12;

// Frames of C samples: in segments where a frame does not fill whole vectors
// and the taps are many, the rest interleaved in registers where C divides
// the lanes, else through scratch.
template <typename Vec, std::size_t C, std::size_t kTaps>
[[gnu::always_inline]] inline void StageOfSize(const float* x, std::size_t frames, const float* c,
                                               std::size_t taps, float* scratch, float* out)
{
    std::size_t done = 0;
    if constexpr (kSegmented<Vec, C>) {
        if (taps >= kSegmentedTaps) {
            done = SegmentedStage<Vec, C, kTaps>(x, frames, c, taps, scratch, out);
        }
    }
    UnsegmentedStage<Vec, C, kTaps>(x + done * C, frames - done, c, taps, scratch, out + 2 * done * C);
}

template <typename Vec, std::size_t kTaps>
[[gnu::always_inline]] inline void StageOfTaps(const float* x, std::size_t frames, std::size_t frameSize,
                                               const float* c, std::size_t taps, float* scratch, float* out)
{
    switch (frameSize) {
    case 1: return StageOfSize<Vec, 1, kTaps>(x, frames, c, taps, scratch, out);
    case 2: return StageOfSize<Vec, 2, kTaps>(x, frames, c, taps, scratch, out);
    case 3: return StageOfSize<Vec, 3, kTaps>(x, frames, c, taps, scratch, out);
    case 4: return StageOfSize<Vec, 4, kTaps>(x, frames, c, taps, scratch, out);
    case 5: return StageOfSize<Vec, 5, kTaps>(x, frames, c, taps, scratch, out);
    case 6: return StageOfSize<Vec, 6, kTaps>(x, frames, c, taps, scratch, out);
    case 7: return StageOfSize<Vec, 7, kTaps>(x, frames, c, taps, scratch, out);
    case 8: return StageOfSize<Vec, 8, kTaps>(x, frames, c, taps, scratch, out);
    default: return CopiedStage<Vec, 0, kTaps>(x, frames, frameSize, c, taps, scratch, out);
    }
}

// VectorKernels::halfbandStage. The short second stage of x4 has six taps;
// its loop is unrolled.
template <typename Vec>
[[gnu::always_inline]] inline void Stage(const float* x, std::size_t frames, std::size_t frameSize,
                                         const float* c, std::size_t taps, float* scratch, float* out)
{
    if (taps == 6) {
        return StageOfTaps<Vec, 6>(x, frames, frameSize, c, taps, scratch, out);
    }
    return StageOfTaps<Vec, 0>(x, frames, frameSize, c, taps, scratch, out);
}

// |p[0]|, |p[1]|, ...: the sign bits cleared.
template <typename Vec>
[[gnu::always_inline]] inline Vec Magnitudes(const float* p)
{
    Bits<Vec> bits;
    std::memcpy(&bits, p, sizeof bits);
    return std::bit_cast<Vec>(bits & 0x7FFFFFFFu);
}

// The larger of the two, keeping peak where v is NaN: a NaN compares false.
template <typename Vec>
[[gnu::always_inline]] inline Vec Larger(Vec v, Vec peak)
{
    return v > peak ? v : peak;
}

// VectorKernels::scanPeak.
template <typename Vec>
[[gnu::always_inline]] inline float ScanPeak(const float* samples, std::size_t count, float peak)
{
    constexpr std::size_t kL = kLanes<Vec>;
    Vec m0 = Vec{} + peak;
    Vec m1 = m0;
    Vec m2 = m0;
    Vec m3 = m0;
    std::size_t i = 0;
    for (; i + 4 * kL <= count; i += 4 * kL) {
        m0 = Larger(Magnitudes<Vec>(samples + i), m0);
        m1 = Larger(Magnitudes<Vec>(samples + i + kL), m1);
        m2 = Larger(Magnitudes<Vec>(samples + i + 2 * kL), m2);
        m3 = Larger(Magnitudes<Vec>(samples + i + 3 * kL), m3);
    }
    const Vec m = Larger(Larger(m0, m1), Larger(m2, m3));
    for (std::size_t lane = 0; lane < kL; ++lane) {
        if (m[lane] > peak) {
            peak = m[lane];
        }
    }
    for (; i < count; ++i) {
        const float v = std::fabs(samples[i]);
        if (v > peak) {
            peak = v;
        }
    }
    return peak;
}

// VectorKernels::scanChannelPeaks. A block of kL frames is channels vectors,
// and lane l of its vector j always holds a sample of channel
// (j * kL + l) % channels: one running maximum per vector of the block keeps
// every channel apart without a shuffle.
template <typename Vec>
[[gnu::always_inline]] inline void ScanChannelPeaks(const float* frames, std::size_t count,
                                                    std::size_t channels, float* peaks)
{
    constexpr std::size_t kL = kLanes<Vec>;
    const std::size_t block = channels * kL;
    const std::size_t samples = count * channels;
    Vec most[kMaxPeakChannels];
    for (std::size_t j = 0; j < channels; ++j) {
        most[j] = Vec{};
    }
    std::size_t i = 0;
    for (; i + block <= samples; i += block) {
        for (std::size_t j = 0; j < channels; ++j) {
            most[j] = Larger(Magnitudes<Vec>(frames + i + j * kL), most[j]);
        }
    }
    for (std::size_t j = 0; j < channels; ++j) {
        for (std::size_t lane = 0; lane < kL; ++lane) {
            float& peak = peaks[(j * kL + lane) % channels];
            if (most[j][lane] > peak) {
                peak = most[j][lane];
            }
        }
    }
    for (std::size_t channel = 0; i < samples; ++i, channel = channel + 1 == channels ? 0 : channel + 1) {
        const float v = std::fabs(frames[i]);
        if (v > peaks[channel]) {
            peaks[channel] = v;
        }
    }
}

}  // namespace vector_loops
