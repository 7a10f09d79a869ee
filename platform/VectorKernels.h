// The loops that run on vectors: the odd samples of the half-band stages and
// the peak scan. Each is compiled once for every vector instruction set; the
// tool runs the widest set the processor has.
#pragma once

#include <cstddef>

enum class VectorSet {
    Portable,  // eight floats as SSE pairs, or whatever the target has
    Avx2,      // AVX2 and FMA
    Avx512,    // AVX-512 (F, VL, BW, DQ) with AVX2 and FMA
};

// Every set, the portable one first.
inline constexpr VectorSet kVectorSets[] = {VectorSet::Portable, VectorSet::Avx2, VectorSet::Avx512};

struct VectorKernels {
    // The samples between input frames: for i < count,
    //   out[i] = sum over k < taps of c[k] * (x[i - k*stride] + x[i + (k+1)*stride]),
    // the sum taken in the order of k. stride is the channel count of the
    // interleaved frames at x, which must hold taps - 1 frames before and taps
    // frames after the count samples.
    void (*halfbandOddSamples)(const float* x, std::size_t count, std::size_t stride, const float* c,
                               std::size_t taps, float* out);
    // The larger of peak and the largest |sample| among count samples. A NaN
    // sample never raises the peak.
    float (*scanPeak)(const float* samples, std::size_t count, float peak);
};

// Whether this processor can run the kernels of set (asked of it once).
bool CanRun(VectorSet set);

// The kernels compiled for set, which the processor must be able to run.
const VectorKernels& KernelsFor(VectorSet set);

// The set the tool runs: the widest this processor has. It has a file of its
// own (VectorChoice.cpp), so that a build can link another choice in its
// place.
VectorSet ChosenVectorSet();

// The kernels of the chosen set.
const VectorKernels& ChosenKernels();

// The peak scan of the chosen set.
float ScanPeak(const float* samples, std::size_t count, float peak);
