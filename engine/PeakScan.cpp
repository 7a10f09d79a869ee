#include "PeakScan.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using Vec = float __attribute__((vector_size(32)));
using Bits = std::uint32_t __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 8;

inline Vec Magnitudes(const float* p)
{
    Bits bits;
    std::memcpy(&bits, p, sizeof bits);
    return std::bit_cast<Vec>(bits & 0x7FFFFFFFu);
}

// The larger of the two, keeping peak where v is NaN: a NaN compares false.
inline Vec Larger(Vec v, Vec peak)
{
    return v > peak ? v : peak;
}

}  // namespace

// Built for AVX2 where the processor has it, chosen at load time.
__attribute__((target_clones("arch=x86-64-v3", "default")))
float ScanPeak(const float* samples, std::size_t count, float peak)
{
    Vec m0 = Vec{} + peak;
    Vec m1 = m0;
    Vec m2 = m0;
    Vec m3 = m0;
    std::size_t i = 0;
    for (; i + 4 * kLanes <= count; i += 4 * kLanes) {
        m0 = Larger(Magnitudes(samples + i), m0);
        m1 = Larger(Magnitudes(samples + i + kLanes), m1);
        m2 = Larger(Magnitudes(samples + i + 2 * kLanes), m2);
        m3 = Larger(Magnitudes(samples + i + 3 * kLanes), m3);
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
