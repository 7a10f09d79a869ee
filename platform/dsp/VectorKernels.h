// The loops that run on vectors: the odd samples of the half-band stages and
// the peak scan. Each is compiled once for every vector instruction set; the
// tool runs the widest set the processor has.
#pragma once

#include <cstddef>

enum class VectorSet {
    Portable,  // four floats: SSE on x86-64, or whatever the target has
    Avx2,      // AVX2 and FMA
    Avx512,    // AVX-512 (F, VL, BW, DQ) with AVX2 and FMA
};

// Every set, the portable one first.
inline constexpr VectorSet kVectorSets[] = {VectorSet::Portable, VectorSet::Avx2, VectorSet::Avx512};

// Floats a kernel's scratch holds beyond what it is asked to compute: the
// widest vector.
inline constexpr std::size_t kScratchSlack = 16;

// The most channels the scan of each channel's peak takes.
inline constexpr std::size_t kMaxPeakChannels = 64;

// The most taps a half-band stage may have.
inline constexpr std::size_t kMaxHalfbandTaps = 32;

// The most segments a stage kernel cuts a block into: the lanes of the
// widest vector.
inline constexpr std::size_t kMaxSegments = 16;

// The floats of scratch a half-band stage needs for up to frames frames of
// frameSize samples with taps taps: the block laid out in segments, with the
// taps' frames on either side of each, and its odd samples.
constexpr std::size_t HalfbandScratchFloats(std::size_t frames, std::size_t frameSize, std::size_t taps)
{
    return (2 * frames + 2 * kMaxSegments * taps) * frameSize + kScratchSlack;
}

struct VectorKernels {
    // One half-band stage over frames of frameSize samples: for j < frames,
    // output frame 2j is input frame j at x, and output frame 2j + 1 is, for
    // each of its samples i,
    //   sum over k < taps of c[k] * (x[i - k*frameSize] + x[i + (k+1)*frameSize]),
    // the sum taken in the order of k, for taps up to kMaxHalfbandTaps. x must
    // hold taps - 1 frames before the frames and taps after them. scratch
    // holds HalfbandScratchFloats(frames, frameSize, taps) floats.
    void (*halfbandStage)(const float* x, std::size_t frames, std::size_t frameSize, const float* c,
                          std::size_t taps, float* scratch, float* out);
    // The larger of peak and the largest |sample| among count samples. A NaN
    // sample never raises the peak.
    float (*scanPeak)(const float* samples, std::size_t count, float peak);
    // For each channel c of count interleaved frames of channels samples
    // (1 to kMaxPeakChannels), peaks[c] raised to the largest |sample| of
    // that channel where it is larger. A NaN sample never raises a peak.
    void (*scanChannelPeaks)(const float* frames, std::size_t count, std::size_t channels, float* peaks);
};

// Whether this processor can run the kernels of set (asked of it once).
bool CanRun(VectorSet set);

// The kernels compiled for set, which the processor must be able to run.
const VectorKernels& KernelsFor(VectorSet set);

// The set the tool runs: the widest this processor has. It has a file of its
// own (VectorChoice.cpp), so that a build can link another choice in its
// place.
VectorSet ChosenVectorSet();

// The kernels of the chosen set. It has a file of its own too
// (VectorKernelsChosen.cpp).
const VectorKernels& ChosenKernels();

// The peak scans of the chosen set.
float ScanPeak(const float* samples, std::size_t count, float peak);
void ScanChannelPeaks(const float* frames, std::size_t count, std::size_t channels, float* peaks);
