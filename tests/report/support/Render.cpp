/*
 * Runs each of the report's writers on a string stream of its own and returns the collected text,
 * so no output carries over from one call to the next.
 */
#include "support/Render.h"

#include "data/CsvTable.h"
#include "data/JsonDocument.h"
#include "page/HtmlPage.h"

#include <sstream>

std::string RenderHtml(const ReportContents& report)
{
    std::ostringstream out;
    WriteHtml(report, out);
    return out.str();
}

std::string RenderJson(const ReportContents& report, bool series)
{
    std::ostringstream out;
    WriteJson(report, series, out);
    return out.str();
}

std::string RenderCsv(const ReportContents& report, bool decimalComma)
{
    std::ostringstream out;
    WriteCsv(report, decimalComma, out);
    return out.str();
}
