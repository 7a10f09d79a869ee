// The widest vector instructions the processor offers the kernels.
#pragma once

enum class VectorSet {
    Portable,  // eight floats as SSE pairs, or whatever the target has
    Avx2,      // x86-64-v3: AVX2 and FMA
    Avx512,    // x86-64-v4: AVX-512
};

// Asked of the processor once, on first use.
VectorSet AvailableVectorSet();
