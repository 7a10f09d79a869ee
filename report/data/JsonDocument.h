// The report's figures, verdicts and criteria as JSON, in the shape that
// report/quorl-report.schema.json describes.
#pragma once

#include "model/ReportContents.h"

#include <string>

// The version of that shape: raised when a field changes its meaning or goes.
inline constexpr int kJsonSchemaVersion = 3;

// With series, each file holds its loudness and true peak every 100 ms.
std::string RenderJson(const ReportContents& report, bool series);
