// The report's figures, verdicts and criteria as JSON, in the shape that
// report/quorl-report.schema.json describes.
#pragma once

#include "model/ReportContents.h"

#include <ostream>

// The version of that shape: raised when a field changes its meaning or goes.
inline constexpr int kJsonSchemaVersion = 3;

// With series, each file holds its loudness and true peak every 100 ms. The
// document is written to out as each file is read, so that only one is held.
void WriteJson(const ReportContents& report, bool series, std::ostream& out);
