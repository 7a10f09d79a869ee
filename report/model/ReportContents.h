// Everything a report is written from: the files and sets, their verdicts,
// the target and where the report comes from.
#pragma once

#include "model/ReportFiles.h"
#include "model/RunInfo.h"
#include "model/SetReport.h"
#include "model/TagAudit.h"
#include "model/Target.h"
#include "model/Verdict.h"

#include <vector>

// Which files and sets the page draws a timeline for.
enum class Timelines {
    Auto,     // every one on a page of up to kLibraryFiles files, else as Failing
    All,      // every one
    Failing,  // those that do not pass, until they reach the page's budget
    None,
};

// A page of more files than this is a library's: its summary lists what
// does not pass first, and sorts and filters.
inline constexpr std::size_t kLibraryFiles = 100;

struct ReportContents {
    const ReportFiles* files = nullptr;  // in argument order
    std::vector<Outcome> outcomes;       // of each file's verdict, in the same order
    std::vector<SetReport> sets;
    std::vector<Verdict> setVerdicts;  // one for each set
    Target target;
    RunInfo run;
    Timelines timelines = Timelines::Auto;
};
