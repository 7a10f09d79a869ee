// One file measured for the report.
#pragma once

#include "measure/Scheduler.h"

// Measures the file at path with quorl's engine.
FileReport MeasureFile(const std::string& path, const ProgressSink& progress);
