#include "PeakScan.h"

#include <cmath>

float ScanPeak(const float* samples, std::size_t count, float peak)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float v = std::fabs(samples[i]);
        if (v > peak) {
            peak = v;
        }
    }
    return peak;
}
