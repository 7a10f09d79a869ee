// The largest magnitude among interleaved float samples.
#pragma once

#include <cstddef>

// Returns the larger of peak and the largest |sample| among count samples.
// A NaN sample never raises the peak.
float ScanPeak(const float* samples, std::size_t count, float peak);
