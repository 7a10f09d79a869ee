// The true-peak overs as the page lists them: each on its own row while
// there are few; past that, grouped into the passages they fall in, so that
// a table of hundreds stays one a reader can go through.
#pragma once

#include "model/Verdict.h"

#include <cstddef>
#include <vector>

// The most overs listed one a row; more are grouped into runs.
constexpr std::size_t kOversOneARow = 100;

// Overs less than this apart (from the end of one to the start of the next)
// are one run.
constexpr double kRunGapSeconds = 10.0;

// Overs in a row, from the start of the first to the end of the last, with
// the highest peak among them.
struct OverRun {
    double start;
    double end;
    double peak;
    std::size_t count;
};

// Every over, in time order: one run each up to kOversOneARow overs, runs
// of overs less than kRunGapSeconds apart beyond.
std::vector<OverRun> OverRuns(const std::vector<Over>& overs);
