#include "VectorSet.h"

namespace {

VectorSet Probe()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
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

VectorSet AvailableVectorSet()
{
    static const VectorSet available = Probe();
    return available;
}
