// The report as one self-contained HTML page: no scripts, nothing fetched.
#pragma once

#include "FileReport.h"
#include "RunInfo.h"
#include "Target.h"
#include "Verdict.h"

#include <string>
#include <vector>

// The page for files (in the order given) and their verdicts (one each):
// the target and the counts, a table of every file linked to its section,
// then a section per file with its format, figures, verdict and timeline.
std::string RenderHtml(const std::vector<FileReport>& files, const std::vector<Verdict>& verdicts,
                       const Target& target, const RunInfo& run);
