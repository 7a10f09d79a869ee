/*
 * Compiles the same vector loops once per instruction set and hands them out as tables of function
 * pointers. Probe finds the widest set the processor runs, CanRun compares a set against that
 * answer, and KernelsFor returns the table of a set. A caller must have CanRun's consent before it
 * uses a table from KernelsFor, which does not check. The free functions at the end go through the
 * chosen table instead of naming a set.
 */
#include "dsp/VectorKernels.h"

#include "dsp/VectorLoops.h"

namespace {

using vector_loops::Vec4;

// Four floats: an SSE register on x86-64, a NEON one on ARM.
void StagePortable(const float* x, std::size_t frames, std::size_t frameSize, const float* c,
                   std::size_t taps, float* scratch, float* out)
{
    vector_loops::Stage<Vec4>(x, frames, frameSize, c, taps, scratch, out);
}

float ScanPeakPortable(const float* samples, std::size_t count, float peak)
{
    return vector_loops::ScanPeak<Vec4>(samples, count, peak);
}

void ScanChannelPeaksPortable(const float* frames, std::size_t count, std::size_t channels, float* peaks)
{
    vector_loops::ScanChannelPeaks<Vec4>(frames, count, channels, peaks);
}

// The initialisers follow the order of the fields in VectorKernels: stage, peak scan, channel peak
// scan.
constexpr VectorKernels kPortable{StagePortable, ScanPeakPortable, ScanChannelPeaksPortable};

#if defined(__x86_64__)
using vector_loops::Vec16;
using vector_loops::Vec8;

// The instruction sets each compiled copy may use; Probe checks for exactly
// these.
#define QUORL_AVX2_TARGET "avx2,fma"
// A feature added here must be added to Probe as well, or a processor without it could be given
// code it cannot execute.
#define QUORL_AVX512_TARGET "avx512f,avx512vl,avx512bw,avx512dq,avx2,fma"

// The target attribute lets this one function use AVX2 and FMA while the rest of the file stays at
// the build's baseline, so the program still starts on processors without them.
__attribute__((target(QUORL_AVX2_TARGET))) void StageAvx2(const float* x, std::size_t frames,
                                                          std::size_t frameSize, const float* c,
                                                          std::size_t taps, float* scratch, float* out)
{
    vector_loops::Stage<Vec8>(x, frames, frameSize, c, taps, scratch, out);
}

__attribute__((target(QUORL_AVX2_TARGET))) float ScanPeakAvx2(const float* samples, std::size_t count,
                                                              float peak)
{
    return vector_loops::ScanPeak<Vec8>(samples, count, peak);
}

__attribute__((target(QUORL_AVX512_TARGET))) void StageAvx512(const float* x, std::size_t frames,
                                                              std::size_t frameSize, const float* c,
                                                              std::size_t taps, float* scratch, float* out)
{
    vector_loops::Stage<Vec16>(x, frames, frameSize, c, taps, scratch, out);
}

__attribute__((target(QUORL_AVX512_TARGET))) float ScanPeakAvx512(const float* samples, std::size_t count,
                                                                  float peak)
{
    return vector_loops::ScanPeak<Vec16>(samples, count, peak);
}

__attribute__((target(QUORL_AVX2_TARGET))) void ScanChannelPeaksAvx2(const float* frames, std::size_t count,
                                                                     std::size_t channels, float* peaks)
{
    vector_loops::ScanChannelPeaks<Vec8>(frames, count, channels, peaks);
}

__attribute__((target(QUORL_AVX512_TARGET))) void ScanChannelPeaksAvx512(const float* frames,
                                                                         std::size_t count,
                                                                         std::size_t channels, float* peaks)
{
    vector_loops::ScanChannelPeaks<Vec16>(frames, count, channels, peaks);
}

constexpr VectorKernels kAvx2{StageAvx2, ScanPeakAvx2, ScanChannelPeaksAvx2};
constexpr VectorKernels kAvx512{StageAvx512, ScanPeakAvx512, ScanChannelPeaksAvx512};
#endif

// The widest set the processor runs.
VectorSet Probe()
{
#if defined(__x86_64__)
    // Fills in the processor data that __builtin_cpu_supports reads, which is needed if this runs
    // before the static constructors have.
    __builtin_cpu_init();
    // FMA is a separate processor feature from AVX2, and the copies are compiled for both, so both
    // are asked for.
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    // Requiring avx2 here as well keeps the sets nested, which the comparison in CanRun depends
    // on. A processor with avx512f but without avx512vl falls through to Avx2.
    if (avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq")) {
        return VectorSet::Avx512;
    }
    if (avx2) {
        return VectorSet::Avx2;
    }
#endif
    return VectorSet::Portable;
}

}  // namespace

bool CanRun(VectorSet set)
{
    // Each set holds the ones before it.
    static const VectorSet widest = Probe();
    // This compares enumerators by their declared order, so a new set must go in VectorSet at its
    // place by width. With Avx2 as the widest, Portable and Avx2 pass and Avx512 does not; off
    // x86-64 only Portable passes.
    return set <= widest;
}

const VectorKernels& KernelsFor(VectorSet set)
{
    switch (set) {
#if defined(__x86_64__)
    case VectorSet::Avx512: return kAvx512;
    case VectorSet::Avx2: return kAvx2;
#endif
    // Off x86-64 the other cases are not compiled, so every set gets the portable table there.
    default: return kPortable;
    }
}

// The peak is carried in and out, so a long signal can be scanned in blocks by passing each result
// to the next call: 0.5 with samples 0.25 and -0.75 gives 0.75.
float ScanPeak(const float* samples, std::size_t count, float peak)
{
    return ChosenKernels().scanPeak(samples, count, peak);
}

// Updates peaks in place, so the caller sets the starting values and keeps the array from one
// block to the next.
void ScanChannelPeaks(const float* frames, std::size_t count, std::size_t channels, float* peaks)
{
    ChosenKernels().scanChannelPeaks(frames, count, channels, peaks);
}
