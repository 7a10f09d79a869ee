// Everything a report is written from: the files and sets, their verdicts,
// the target and where the report comes from.
#pragma once

#include "model/FileReport.h"
#include "model/RunInfo.h"
#include "model/SetReport.h"
#include "model/TagAudit.h"
#include "model/Target.h"
#include "model/Verdict.h"

#include <vector>

struct ReportContents {
    std::vector<FileReport> files;  // in argument order
    std::vector<Verdict> verdicts;  // one for each file
    std::vector<SetReport> sets;
    std::vector<Verdict> setVerdicts;  // one for each set
    Target target;
    RunInfo run;
    std::vector<TagAudit> tagAudits = {};  // one for each file, or none at all
};
