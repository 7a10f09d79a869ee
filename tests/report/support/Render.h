// The report's page, JSON and CSV written to a string, for a test to read.
#pragma once

#include "model/ReportContents.h"

#include <string>

std::string RenderHtml(const ReportContents& report);
std::string RenderJson(const ReportContents& report, bool series);
std::string RenderCsv(const ReportContents& report, bool decimalComma);
