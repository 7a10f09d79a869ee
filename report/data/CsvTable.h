// The report as CSV for spreadsheets and scripts: a header line, a row for
// every file in argument order, then a row for every set. The columns hold
// the names the JSON gives the same figures, and are empty where the JSON
// has null. With decimalComma, fields are separated by semicolons and
// numbers have a decimal comma (CsvWriter.h).
#pragma once

#include "model/ReportContents.h"

#include <string>

std::string RenderCsv(const ReportContents& report, bool decimalComma);
