// The report as CSV for spreadsheets and scripts: a header line, a row for
// every file in argument order, then a row for every set. The columns hold
// the names the JSON gives the same figures, and are empty where the JSON
// has null.
#pragma once

#include "model/ReportContents.h"

#include <ostream>
#include <string>

// Written to out row by row, each file read once.
void WriteCsv(const ReportContents& report, std::ostream& out);
// The same, as one string.
std::string RenderCsv(const ReportContents& report);
