// The run's files measured or taken from the store: each file's
// measurement goes to a store as soon as it is made, one transaction for
// each, so that the run holds only the files being measured, and a run cut
// short keeps every file it finished.
#pragma once

#include "measure/InputFile.h"
#include "measure/Scheduler.h"
#include "measure/StoredFiles.h"
#include "store/MeasurementStore.h"

#include <cstddef>
#include <string>
#include <vector>

struct Shelving {
    // Where measurements are kept between runs (--store), or none.
    MeasurementStore* store = nullptr;
    // The run's own: what the store does not keep (a file measured without
    // one; a pipe; a file that cannot be read), at index 0 of the stores.
    MeasurementStore* temporary = nullptr;
    // The rows made of each file, in order: one of the whole file, or one
    // for each programme.
    std::vector<RowRequest> rows = {RowRequest{}};
    RangeRequest range;     // the part of each file measured (--start, --end)
    std::string options;    // the options that change figures (FiguresFingerprint)
    std::string version;    // the tool's
    bool rescan = false;    // measure every file again, whatever the store holds
    bool dualMono = false;  // a file of one channel counts as played on two speakers (--dual-mono)
    unsigned jobs = 1;
    std::int64_t now = 0;  // the measurements' time, in seconds since 1970-01-01 UTC
};

// The rows reported on, in the order given: each file's rows together.
struct ShelvedRun {
    std::vector<Shelved> files;
    std::vector<std::string> paths;
    std::vector<std::string> programmes;  // each row's programme label; empty for a whole file
    std::size_t measured = 0;             // of the rows, measured in this run
    std::size_t reused = 0;               // taken from the store
    std::size_t notAudio = 0;             // files found in folders, not audio, left out
};

// The stores the files are in, for StoredFiles: the temporary one, then the
// store where there is one.
std::vector<MeasurementStore*> StoresOf(const Shelving& shelving);

// What the progress bar names each row by, in the order they are measured:
// the path, and the programme's label after it.
std::vector<std::string> RowNames(const std::vector<InputFile>& inputs, const Shelving& shelving);

// Measures every row of every input that the store does not hold as the
// file is now (or all, with rescan), on up to shelving.jobs threads, and
// puts each measurement in the store where it holds the file (a regular
// file measured, or found not to be audio or damaged: what the same bytes
// give again), else in the temporary one. Tick is told how far the run is,
// as by RunJobs. On a failure of a store no row more is begun: false, and
// *error says why. The paths of the inputs move to run->paths.
bool ShelveFiles(std::vector<InputFile> inputs, const Shelving& shelving, const Tick& tick, ShelvedRun* run,
                 std::string* error);
