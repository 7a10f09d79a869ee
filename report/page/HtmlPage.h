// The report as one self-contained HTML page: nothing fetched, and no
// scripts but on a library's page (LibrarySummary.h), which reads in full
// without its own.
#pragma once

#include "model/ReportContents.h"

#include <ostream>

// The page for the files (in the order given) and their outcomes (one
// each): the target and the counts, a table of every file linked to its
// section, then a section per set (SetSections) and a section per file with
// its format, figures, verdict and timeline. A page of more than
// kLibraryFiles files is a library's: its table lists what does not pass
// first, and sorts and filters. Written to out as each file is read, so that
// only one is held.
void WriteHtml(const ReportContents& report, std::ostream& out);
