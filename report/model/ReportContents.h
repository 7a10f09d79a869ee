// Everything a report is written from: the files and sets, their verdicts,
// the target and where the report comes from.
#pragma once

#include "FileReport.h"
#include "RunInfo.h"
#include "SetReport.h"
#include "Target.h"
#include "Verdict.h"

#include <vector>

struct ReportContents {
    std::vector<FileReport> files;  // in argument order
    std::vector<Verdict> verdicts;  // one for each file
    std::vector<SetReport> sets;
    std::vector<Verdict> setVerdicts;  // one for each set
    Target target;
    RunInfo run;
};
