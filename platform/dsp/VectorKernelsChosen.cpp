// The kernels the tool runs, in a file of their own, so that a build can link
// others in their place (bench/ZeroFillStages.cpp).

#include "dsp/VectorKernels.h"

const VectorKernels& ChosenKernels()
{
    static const VectorKernels& chosen = KernelsFor(ChosenVectorSet());
    return chosen;
}
