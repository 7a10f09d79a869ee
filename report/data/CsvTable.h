// The report as CSV for spreadsheets and scripts: a header line, a row for
// every file in argument order, then a row for every set. The columns hold
// the names the JSON gives the same figures, and are empty where the JSON
// has null.
#pragma once

#include "model/ReportContents.h"

#include <string>

std::string RenderCsv(const ReportContents& report);
