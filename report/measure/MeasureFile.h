// One file measured for the report: as a whole, or a programme of its
// tracks, over the whole or a part.
#pragma once

#include "measure/Scheduler.h"
#include "model/DiskIdentity.h"
#include "model/FileReport.h"
#include "model/ProgrammeRequest.h"

#include <optional>
#include <string>

struct MeasureRequest {
    std::string path;
    const ProgrammeRequest* programme = nullptr;  // none: the file as quorl measures it
    RangeRequest range;
    bool dualMono = false;             // a file or programme of one channel counts as played on two speakers
    std::optional<DiskIdentity> disk;  // the file as FindOnDisk found it; none for what is not a regular file
};

// The file at path where it is a regular file: which it is, and how it
// stands before it is read.
std::optional<DiskIdentity> FindOnDisk(const std::string& path);

// Measures what request asks of its file with quorl's engine: the file as a
// whole in quorl's own pass, else the selection its programme and part make
// (a programme, and a part given in timecode, are first checked against the
// file's tracks, read without decoding, which a pipe cannot be read twice
// for). Where memory runs out, in the engine or here, the file is not
// measured, its status kAudioErr_OutOfMemory; only where there is no memory
// even for that row does std::bad_alloc come out.
FileReport MeasureFile(const MeasureRequest& request, const ProgressSink& progress);
