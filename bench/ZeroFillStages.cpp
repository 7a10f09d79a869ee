// The kernels of quorl_zero_fill (bench/CMakeLists.txt), linked in place of
// platform/VectorKernelsChosen.cpp: the half-band stages fill their output
// with zeros instead of computing it, and the peak scans are the chosen set's.
// bench/speed --limit times it: what quorl costs without the stages'
// arithmetic, the oversampled frames still written and scanned.

#include "dsp/VectorKernels.h"

#include <algorithm>

namespace {

void ZeroFillStage(const float*, std::size_t frames, std::size_t frameSize, const float*, std::size_t, float*,
                   float* out)
{
    std::fill_n(out, 2 * frames * frameSize, 0.0f);
}

}  // namespace

const VectorKernels& ChosenKernels()
{
    const VectorKernels& chosen = KernelsFor(ChosenVectorSet());
    static const VectorKernels kernels{ZeroFillStage, chosen.scanPeak, chosen.scanChannelPeaks};
    return kernels;
}
