#include "cli/ProgressLine.h"

#include <cmath>
#include <cstdio>

void PrintProgress(float percent)
{
    if (!std::isfinite(percent) || std::fabs(percent) >= 2147483648.0f) {
        return;
    }
    std::printf("%3d%% \n\x1b[F\x1b[J", static_cast<int>(percent));
}
