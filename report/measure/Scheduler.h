// Runs jobs on several threads at once, one job per thread at a time: the
// files of a run, each measured or taken from a store.
#pragma once

#include "measure/ProgressBoard.h"

#include <cstddef>
#include <functional>

// Told the percentage of a file read so far; not finite while its length is
// not known.
using ProgressSink = std::function<void(float percent)>;

// The job of the index-th file. Called on several threads at once, each
// call with its own index; what it does with its file is its own to keep.
// Memory that runs out is the file's row (MeasureFile); an exception a job
// lets out all the same ends the run, below.
using Job = std::function<void(std::size_t index, const ProgressSink& progress)>;

// Shown how far the jobs are.
using Tick = std::function<void(const ProgressBoard::Snapshot&)>;

// Runs job for every index below count on up to jobs threads (at least
// one), in the order of the indices as threads come free. The calling thread
// shows how far they are: it calls tick with the board about ten times a
// second while jobs run, and once when all are done. An exception from a job
// or tick stops the jobs not yet begun: once every thread has ended, it is
// thrown again here.
void RunJobs(std::size_t count, unsigned jobs, const Job& job, const Tick& tick);
