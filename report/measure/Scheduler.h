// Measures files on several threads at once, one file per thread at a time,
// and hands back the results in the order the files were given.
#pragma once

#include "measure/ProgressBoard.h"
#include "model/FileReport.h"

#include <functional>
#include <string>
#include <vector>

// Told the percentage of a file read so far; not finite while its length is
// not known.
using ProgressSink = std::function<void(float percent)>;

// Measures one file. Called on several threads at once, each call with its
// own file. Memory that runs out is the file's row (MeasureFile); an
// exception it lets out all the same ends the run, below.
using Measure = std::function<FileReport(const std::string& path, const ProgressSink& progress)>;

// Measures every path with measure on up to jobs threads (at least one).
// The calling thread shows how far they are: it calls tick with the board
// about ten times a second while files are measured, and once when all are
// done. An exception from measure or tick stops the files not yet begun:
// once every thread has ended, it is thrown again here.
std::vector<FileReport> MeasureFiles(const std::vector<std::string>& paths, unsigned jobs,
                                     const Measure& measure,
                                     const std::function<void(const ProgressBoard::Snapshot&)>& tick);

// Measures one row of a report (a file, or a programme of one), by its index.
using MeasureRow = std::function<FileReport(std::size_t row, const ProgressSink& progress)>;

// The same for rows rows, each measured by its index.
std::vector<FileReport> MeasureRows(std::size_t rows, unsigned jobs, const MeasureRow& measure,
                                    const std::function<void(const ProgressBoard::Snapshot&)>& tick);
