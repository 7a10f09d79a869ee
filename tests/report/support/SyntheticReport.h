// Reports of files that were never measured: results put together by hand,
// to test the report's writers on figures known in advance.
#pragma once

#include "model/FileReport.h"
#include "model/ReportContents.h"
#include "model/Target.h"

#include <cstddef>
#include <string>
#include <vector>

namespace synthetic {

// A measured file of steps 100 ms steps whose loudness rises and falls
// around level (LUFS) by swing LU, with the true peak of every step at
// peak dBTP but for a burst of louder steps (burstPeak) from burstStep on.
// Its maxima, range and the time of its highest peak follow from its steps.
FileReport Programme(const std::string& path, std::size_t steps, double level, double swing, double peak,
                     std::size_t burstStep, double burstPeak);

// A file that could not be measured, with the status given.
FileReport Unmeasurable(const std::string& path, AudioStatus status);

// Where the reports put together come from.
inline const RunInfo kRun{"test", 1'782'000'000, ""};

// A report of files, each judged against target; no sets.
ReportContents Contents(const std::vector<FileReport>& files, const Target& target);

}  // namespace synthetic
