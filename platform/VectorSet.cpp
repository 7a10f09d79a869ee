#include "VectorSet.h"

namespace {

VectorSet Probe()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("x86-64-v4")) {
        return VectorSet::Avx512;
    }
    if (__builtin_cpu_supports("x86-64-v3")) {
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
