#include "PeakScan.h"

#include "VectorSet.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

using Vec8 = float __attribute__((vector_size(32)));
using Vec16 = float __attribute__((vector_size(64)));
using Bits8 = std::uint32_t __attribute__((vector_size(32)));
using Bits16 = std::uint32_t __attribute__((vector_size(64)));

// |p[0]|, |p[1]|, ...: the sign bits cleared.
template <typename Vec>
[[gnu::always_inline]] inline Vec Magnitudes(const float* p)
{
    using Bits = std::conditional_t<sizeof(Vec) == sizeof(Vec8), Bits8, Bits16>;
    Bits bits;
    std::memcpy(&bits, p, sizeof bits);
    return std::bit_cast<Vec>(bits & 0x7FFFFFFFu);
}

// The larger of the two, keeping peak where v is NaN: a NaN compares false.
template <typename Vec>
[[gnu::always_inline]] inline Vec Larger(Vec v, Vec peak)
{
    return v > peak ? v : peak;
}

// The scan with vectors of Vec, inlined into each entry point below so that
// it is compiled for that entry's instruction set.
template <typename Vec>
[[gnu::always_inline]] inline float Scan(const float* samples, std::size_t count, float peak)
{
    constexpr std::size_t kLanes = sizeof(Vec) / sizeof(float);
    Vec m0 = Vec{} + peak;
    Vec m1 = m0;
    Vec m2 = m0;
    Vec m3 = m0;
    std::size_t i = 0;
    for (; i + 4 * kLanes <= count; i += 4 * kLanes) {
        m0 = Larger(Magnitudes<Vec>(samples + i), m0);
        m1 = Larger(Magnitudes<Vec>(samples + i + kLanes), m1);
        m2 = Larger(Magnitudes<Vec>(samples + i + 2 * kLanes), m2);
        m3 = Larger(Magnitudes<Vec>(samples + i + 3 * kLanes), m3);
    }
    const Vec m = Larger(Larger(m0, m1), Larger(m2, m3));
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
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

using Scanner = float (*)(const float*, std::size_t, float);

// Eight floats: one AVX register where there is one, else two SSE ones.
float ScanPortable(const float* samples, std::size_t count, float peak)
{
    return Scan<Vec8>(samples, count, peak);
}

#if defined(__x86_64__)
__attribute__((target(QUORL_AVX2_TARGET))) float ScanAvx2(const float* samples, std::size_t count,
                                                         float peak)
{
    return Scan<Vec8>(samples, count, peak);
}

__attribute__((target(QUORL_AVX512_TARGET))) float ScanAvx512(const float* samples, std::size_t count,
                                                           float peak)
{
    return Scan<Vec16>(samples, count, peak);
}
#endif

// The widest vectors the processor has.
Scanner ChooseScanner()
{
    switch (AvailableVectorSet()) {
#if defined(__x86_64__)
    case VectorSet::Avx512: return ScanAvx512;
    case VectorSet::Avx2: return ScanAvx2;
#endif
    default: return ScanPortable;
    }
}

}  // namespace

float ScanPeak(const float* samples, std::size_t count, float peak)
{
    static const Scanner scan = ChooseScanner();
    return scan(samples, count, peak);
}
