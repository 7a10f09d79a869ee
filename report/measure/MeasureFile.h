// One file measured for the report.
#pragma once

#include "measure/Scheduler.h"

// Measures the file at path with quorl's engine; with dualMono, a file of
// one channel counts as played on two speakers. Where memory runs out, in
// the engine or here, the file is not measured, its status
// kAudioErr_OutOfMemory; only where there is no memory even for that row
// does std::bad_alloc come out.
FileReport MeasureFile(const std::string& path, bool dualMono, const ProgressSink& progress);
