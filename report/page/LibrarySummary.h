// The top of a library's page: the sets and then the files, what does not
// pass first, with filters that need no script (what does not pass, by
// criterion, what was not measured, what passes) and, where scripts run, a
// choice of order (by name, set or figure) and of set. Without its script
// the page reads in full: every file listed, what does not pass first.
#pragma once

#include "model/ReportContents.h"

#include <ostream>

// Writes the tables, each file read once.
void WriteLibrarySummary(const ReportContents& report, std::ostream& out);

// What the page adds to its style sheet, its one script, and the script's
// hash, which the page's content security policy names as the only script
// to run.
extern const char kLibraryStyle[];
extern const char kLibraryScript[];
extern const char kLibraryScriptHash[];
