// The report's figures, verdicts and reasons as JSON, in the shape that
// report/quorl-report.schema.json describes (the series are not included).
#pragma once

#include "FileReport.h"
#include "RunInfo.h"
#include "Target.h"
#include "Verdict.h"

#include <string>
#include <vector>

std::string RenderJson(const std::vector<FileReport>& files, const std::vector<Verdict>& verdicts,
                       const Target& target, const RunInfo& run);
