// quorl_unrounded: the integrated loudness quorl measures for each file
// named, before it is rounded to the tenth, one line a file ("nan" where it
// cannot be measured): the figure bench/low-rates compares in hundredths.

#include "engine/ExtAudioProcessor.h"

#include <cstdio>

int main(int argc, char** argv)
{
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        MeasuredLoudness loudness;
        if (MeasureLoudness(argv[i], &loudness, nullptr) != 0) {
            std::printf("nan\n");
            ++failures;
            continue;
        }
        std::printf("%.4f\n", loudness.integrated);
    }
    return failures == 0 ? 0 : 1;
}
