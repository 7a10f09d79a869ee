// The report as one self-contained HTML page: no scripts, nothing fetched.
#pragma once

#include "model/ReportContents.h"

#include <string>

// The page for files (in the order given) and their verdicts (one each):
// the target and the counts, a table of every file linked to its section,
// then a section per set (SetSections) and a section per file with its
// format, figures, verdict and timeline.
std::string RenderHtml(const ReportContents& report);
