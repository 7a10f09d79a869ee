// The widest vector instructions the processor offers the kernels.
#pragma once

enum class VectorSet {
    Portable,  // eight floats as SSE pairs, or whatever the target has
    Avx2,      // AVX2 and FMA (QUORL_AVX2_TARGET)
    Avx512,    // AVX-512 (QUORL_AVX512_TARGET)
};

// The instruction sets a kernel compiled for each may use, as the argument
// of a target attribute; AvailableVectorSet checks for exactly these.
#define QUORL_AVX2_TARGET "avx2,fma"
#define QUORL_AVX512_TARGET "avx512f,avx512vl,avx512bw,avx512dq,avx2,fma"

// Asked of the processor once, on first use.
VectorSet AvailableVectorSet();
