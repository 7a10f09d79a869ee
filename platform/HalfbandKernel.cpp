#include "HalfbandKernel.h"

#include "VectorSet.h"

#include <cstring>

namespace {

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

// The odd samples with vectors of Vec, inlined into each entry point below
// so that it is compiled for that entry's instruction set.
template <typename Vec>
[[gnu::always_inline]] inline void OddSamples(const float* x, std::size_t count, std::size_t stride,
                                              const float* c, std::size_t taps, float* out)
{
    constexpr std::size_t kLanes = sizeof(Vec) / sizeof(float);
    std::size_t i = 0;
    // Four vectors at a time: four independent sums keep the multipliers busy.
    for (; i + 4 * kLanes <= count; i += 4 * kLanes) {
        Vec a0{}, a1{}, a2{}, a3{};
        for (std::size_t k = 0; k < taps; ++k) {
            const float* before = x + i - k * stride;
            const float* after = x + i + (k + 1) * stride;
            const Vec ck = Vec{} + c[k];
            a0 += ck * (Load<Vec>(before) + Load<Vec>(after));
            a1 += ck * (Load<Vec>(before + kLanes) + Load<Vec>(after + kLanes));
            a2 += ck * (Load<Vec>(before + 2 * kLanes) + Load<Vec>(after + 2 * kLanes));
            a3 += ck * (Load<Vec>(before + 3 * kLanes) + Load<Vec>(after + 3 * kLanes));
        }
        Store(out + i, a0);
        Store(out + i + kLanes, a1);
        Store(out + i + 2 * kLanes, a2);
        Store(out + i + 3 * kLanes, a3);
    }
    for (; i + kLanes <= count; i += kLanes) {
        Vec a{};
        for (std::size_t k = 0; k < taps; ++k) {
            a += (Vec{} + c[k]) * (Load<Vec>(x + i - k * stride) + Load<Vec>(x + i + (k + 1) * stride));
        }
        Store(out + i, a);
    }
    for (; i < count; ++i) {
        float a = 0.0f;
        for (std::size_t k = 0; k < taps; ++k) {
            a += c[k] * (x[i - k * stride] + x[i + (k + 1) * stride]);
        }
        out[i] = a;
    }
}

using Vec8 = float __attribute__((vector_size(32)));
using Kernel = void (*)(const float*, std::size_t, std::size_t, const float*, std::size_t, float*);

// Eight floats: one AVX register where there is one, else two SSE ones.
void OddSamplesPortable(const float* x, std::size_t count, std::size_t stride, const float* c,
                        std::size_t taps, float* out)
{
    OddSamples<Vec8>(x, count, stride, c, taps, out);
}

#if defined(__x86_64__)
using Vec16 = float __attribute__((vector_size(64)));

__attribute__((target("arch=x86-64-v3"))) void OddSamplesAvx2(const float* x, std::size_t count,
                                                              std::size_t stride, const float* c,
                                                              std::size_t taps, float* out)
{
    OddSamples<Vec8>(x, count, stride, c, taps, out);
}

__attribute__((target("arch=x86-64-v4"))) void OddSamplesAvx512(const float* x, std::size_t count,
                                                                std::size_t stride, const float* c,
                                                                std::size_t taps, float* out)
{
    OddSamples<Vec16>(x, count, stride, c, taps, out);
}
#endif

// The widest vectors the processor has.
Kernel ChooseKernel()
{
    switch (AvailableVectorSet()) {
#if defined(__x86_64__)
    case VectorSet::Avx512: return OddSamplesAvx512;
    case VectorSet::Avx2: return OddSamplesAvx2;
#endif
    default: return OddSamplesPortable;
    }
}

}  // namespace

void HalfbandOddSamples(const float* x, std::size_t count, std::size_t stride, const float* c,
                        std::size_t taps, float* out)
{
    static const Kernel kernel = ChooseKernel();
    kernel(x, count, stride, c, taps, out);
}

namespace {

// With the frame size known at compile time each copy is a few moves.
template <unsigned Channels>
void InterleaveFixed(const float* even, const float* odd, std::size_t frames, float* out)
{
    for (std::size_t j = 0; j < frames; ++j) {
        std::memcpy(out + 2 * j * Channels, even + j * Channels, Channels * sizeof(float));
        std::memcpy(out + (2 * j + 1) * Channels, odd + j * Channels, Channels * sizeof(float));
    }
}

}  // namespace

void InterleaveFrames(const float* even, const float* odd, std::size_t frames, unsigned channels,
                      float* out)
{
    switch (channels) {
    case 1: return InterleaveFixed<1>(even, odd, frames, out);
    case 2: return InterleaveFixed<2>(even, odd, frames, out);
    case 3: return InterleaveFixed<3>(even, odd, frames, out);
    case 4: return InterleaveFixed<4>(even, odd, frames, out);
    case 5: return InterleaveFixed<5>(even, odd, frames, out);
    case 6: return InterleaveFixed<6>(even, odd, frames, out);
    case 7: return InterleaveFixed<7>(even, odd, frames, out);
    case 8: return InterleaveFixed<8>(even, odd, frames, out);
    default:
        for (std::size_t j = 0; j < frames; ++j) {
            std::memcpy(out + 2 * j * channels, even + j * channels, channels * sizeof(float));
            std::memcpy(out + (2 * j + 1) * channels, odd + j * channels, channels * sizeof(float));
        }
    }
}
