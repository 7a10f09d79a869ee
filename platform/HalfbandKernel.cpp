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

__attribute__((target(QUORL_AVX2_TARGET))) void OddSamplesAvx2(const float* x, std::size_t count,
                                                              std::size_t stride, const float* c,
                                                              std::size_t taps, float* out)
{
    OddSamples<Vec8>(x, count, stride, c, taps, out);
}

__attribute__((target(QUORL_AVX512_TARGET))) void OddSamplesAvx512(const float* x, std::size_t count,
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

// With the frame size known at compile time (Fixed) each copy is a few
// moves; Fixed = 0 takes it from channels.
template <unsigned Fixed>
void Interleave(const float* even, const float* odd, std::size_t frames, unsigned channels,
                float* out)
{
    const std::size_t size = Fixed ? Fixed : channels;
    for (std::size_t j = 0; j < frames; ++j) {
        std::memcpy(out + 2 * j * size, even + j * size, size * sizeof(float));
        std::memcpy(out + (2 * j + 1) * size, odd + j * size, size * sizeof(float));
    }
}

}  // namespace

void InterleaveFrames(const float* even, const float* odd, std::size_t frames, unsigned channels,
                      float* out)
{
    switch (channels) {
    case 1: return Interleave<1>(even, odd, frames, channels, out);
    case 2: return Interleave<2>(even, odd, frames, channels, out);
    case 3: return Interleave<3>(even, odd, frames, channels, out);
    case 4: return Interleave<4>(even, odd, frames, channels, out);
    case 5: return Interleave<5>(even, odd, frames, channels, out);
    case 6: return Interleave<6>(even, odd, frames, channels, out);
    case 7: return Interleave<7>(even, odd, frames, channels, out);
    case 8: return Interleave<8>(even, odd, frames, channels, out);
    default: return Interleave<0>(even, odd, frames, channels, out);
    }
}
