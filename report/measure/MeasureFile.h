// One file measured for the report.
#pragma once

#include "measure/Scheduler.h"

// Measures the file at path with quorl's engine; with dualMono, a file of
// one channel counts as played on two speakers.
FileReport MeasureFile(const std::string& path, bool dualMono, const ProgressSink& progress);
