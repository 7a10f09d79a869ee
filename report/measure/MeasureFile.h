// One file measured for the report.
#pragma once

#include "measure/Scheduler.h"
#include "model/FileReport.h"

#include <string>

// Measures the file at path with quorl's engine: its figures, format and
// tags, or why it could not be measured; and its energy, loudness and true
// peak every 100 ms. With dualMono, a file of one channel counts as played
// on two speakers. Where memory runs out, in the engine or here, the file is
// not measured, its status kAudioErr_OutOfMemory; only where there is no
// memory even for that row does std::bad_alloc come out. Where it is on
// disk is the caller's to find.
FileReport MeasureFile(const std::string& path, bool dualMono, const ProgressSink& progress);
