// quorl_vector_sets: the vector sets this processor runs, one a line, widest
// first: the first is the one quorl runs, and each names a build bench/speed
// can time (quorl_NAME).

#include "dsp/VectorKernels.h"

#include <cstdio>

int main()
{
    struct Named {
        VectorSet set;
        const char* name;
    };
    constexpr Named kNamed[] = {
        {VectorSet::Avx512, "avx512"}, {VectorSet::Avx2, "avx2"}, {VectorSet::Portable, "portable"}};
    for (const Named& named : kNamed) {
        if (CanRun(named.set)) {
            std::printf("%s\n", named.name);
        }
    }
    return 0;
}
