#include "page/TagSection.h"

#include "base/PathComponent.h"
#include "page/Anchors.h"
#include "page/HtmlEscape.h"
#include "text/Words.h"

namespace {

// The tag's line: its mark and class by what the audit found.
std::string TagLine(const GainTagCheck& check)
{
    const char* outcome = !check.stale ? "unchecked" : *check.stale ? "fail" : "pass";
    const char* mark = !check.stale ? "\u2013" : *check.stale ? "\u2717" : "\u2713";
    const char* said = !check.stale ? "not checked" : *check.stale ? "stale" : "within 0.5 dB";
    return std::string("<li class=\"") + outcome + "\"><span class=\"mark\" aria-hidden=\"true\">" + mark +
           "</span><span class=\"hidden\">" + said + ": </span><span class=\"label\">" + check.name +
           "</span> " + EscapeHtml(check.words) + "</li>";
}

const GainTagCheck* FirstStale(const TagAudit& audit)
{
    for (const GainTagCheck& check : audit.gains) {
        if (check.stale.value_or(false)) {
            return &check;
        }
    }
    return nullptr;
}

}  // namespace

void GainTags(std::string& html, const TagAudit& audit)
{
    if (audit.gains.empty() && !audit.headerGain) {
        return;
    }
    html += "<h3 class=\"tags-title\">Gain tags, as the file holds them</h3><ul class=\"criteria tags\">";
    for (const GainTagCheck& check : audit.gains) {
        html += TagLine(check);
    }
    if (audit.headerGain) {
        html +=
            "<li class=\"unchecked\"><span class=\"mark\" aria-hidden=\"true\">\u2013</span>"
            "<span class=\"label\">Opus header output gain</span> " +
            LevelInHundredths(*audit.headerGain, true) +
            " dB: applied by the decoder, so in every figure here, and under the R128 gains</li>";
    }
    html += "</ul>\n";
}

bool HasStaleTags(const ReportContents& report, std::size_t file)
{
    return file < report.tagAudits.size() && report.tagAudits[file].stale();
}

void StaleTagList(std::string& html, const ReportContents& report)
{
    std::string items;
    std::size_t count = 0;
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        if (!HasStaleTags(report, i)) {
            continue;
        }
        ++count;
        const GainTagCheck& check = *FirstStale(report.tagAudits[i]);
        items += "<li><a class=\"name\" href=\"#" + FileAnchor(i) + "\">" +
                 EscapeHtml(lastPathComponent(report.files[i].path)) + "</a> <span class=\"why\">" +
                 check.name + " " + EscapeHtml(check.words) + "</span></li>\n";
    }
    if (count == 0) {
        return;
    }
    html += "<nav class=\"stale\" aria-labelledby=\"stale-title\"><h2 id=\"stale-title\">" +
            Counted(count, "file carries", "files carry") + " stale gain tags</h2><ol>\n" + items +
            "</ol></nav>\n";
}
