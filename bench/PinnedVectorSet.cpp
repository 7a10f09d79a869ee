// The choice of vector set in the builds of quorl that bench/speed times with
// one set (quorl_avx2 and the others, bench/CMakeLists.txt): linked in place
// of the tool's own, which takes the widest set the processor has.

#include "dsp/VectorKernels.h"

#include <cstdio>
#include <cstdlib>

VectorSet ChosenVectorSet()
{
    constexpr VectorSet set = VectorSet::QUORL_PINNED_VECTOR_SET;
    if (!CanRun(set)) {
        std::fputs("quorl: this processor cannot run the vector set this build is pinned to\n", stderr);
        std::_Exit(2);
    }
    return set;
}
