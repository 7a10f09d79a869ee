// The loops of the vector kernels, written once over a vector type of GCC's
// vector extension. They are inlined into the entry points of
// VectorKernels.cpp, so that each is compiled for that entry's instruction
// set; include this header nowhere else.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vector_loops {

using Vec8 = float __attribute__((vector_size(32)));
using Vec16 = float __attribute__((vector_size(64)));

template <typename Vec>
inline constexpr std::size_t kLanes = sizeof(Vec) / sizeof(float);

// The bits of a Vec. (An alias template would drop the vector attribute.)
using Bits8 = std::uint32_t __attribute__((vector_size(32)));
using Bits16 = std::uint32_t __attribute__((vector_size(64)));
template <typename Vec>
using Bits = std::conditional_t<sizeof(Vec) == sizeof(Bits8), Bits8, Bits16>;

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

// VectorKernels::halfbandOddSamples.
template <typename Vec>
[[gnu::always_inline]] inline void OddSamples(const float* x, std::size_t count, std::size_t stride,
                                              const float* c, std::size_t taps, float* out)
{
    constexpr std::size_t kL = kLanes<Vec>;
    std::size_t i = 0;
    // Four vectors at a time: four independent sums keep the multipliers busy.
    for (; i + 4 * kL <= count; i += 4 * kL) {
        Vec a0{}, a1{}, a2{}, a3{};
        for (std::size_t k = 0; k < taps; ++k) {
            const float* before = x + i - k * stride;
            const float* after = x + i + (k + 1) * stride;
            const Vec ck = Vec{} + c[k];
            a0 += ck * (Load<Vec>(before) + Load<Vec>(after));
            a1 += ck * (Load<Vec>(before + kL) + Load<Vec>(after + kL));
            a2 += ck * (Load<Vec>(before + 2 * kL) + Load<Vec>(after + 2 * kL));
            a3 += ck * (Load<Vec>(before + 3 * kL) + Load<Vec>(after + 3 * kL));
        }
        Store(out + i, a0);
        Store(out + i + kL, a1);
        Store(out + i + 2 * kL, a2);
        Store(out + i + 3 * kL, a3);
    }
    for (; i + kL <= count; i += kL) {
        Vec a{};
        for (std::size_t k = 0; k < taps; ++k) {
            a += (Vec{} + c[k]) * (Load<Vec>(x + i - k * stride) + Load<Vec>(x + i + (k + 1) * stride));
        }
        Store(out + i, a);
    }
    for (; i < count; ++i) {
        // From a pointer to the sample: an index i - k * stride would wrap
        // below zero for the first samples.
        const float* at = x + i;
        float a = 0.0f;
        for (std::size_t k = 0; k < taps; ++k) {
            a += c[k] * (*(at - k * stride) + at[(k + 1) * stride]);
        }
        out[i] = a;
    }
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

}  // namespace vector_loops
