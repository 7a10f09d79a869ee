/*
 * Writes a file's gain tags as a marked list in its own section, and a list of links to the files
 * with a stale tag. Both work from a TagAudit: GainTags is handed one, while StaleTagList makes
 * one for each file in the report as it goes.
 */
#include "page/TagSection.h"

#include "page/Anchors.h"
#include "page/FileTimes.h"
#include "page/HtmlEscape.h"
#include "text/Words.h"
#include "verdict/AuditTags.h"

namespace {

// The tag's line: its mark and class by what the audit found.
std::string TagLine(const GainTagCheck& check)
{
    // The stale flag has three states: empty means the tag was not checked, true stale, false
    // good. Test for empty first, since the later tests read the value.
    const char* outcome = !check.stale ? "unchecked" : *check.stale ? "fail" : "pass";
    const char* mark = !check.stale ? "\u2013" : *check.stale ? "\u2717" : "\u2713";
    const std::string said = !check.stale ? "not checked" : *check.stale ? "stale" : NotStaleWords();
    // The mark is hidden from screen readers, which get the word in the hidden span instead.
    return std::string("<li class=\"") + outcome + "\"><span class=\"mark\" aria-hidden=\"true\">" + mark +
           "</span><span class=\"hidden\">" + said + ": </span><span class=\"label\">" + check.name +
           "</span> " + EscapeHtml(check.words) + "</li>";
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
    // The header's gain is stated without being judged, so it takes the dash and the unchecked
    // class.
    if (audit.headerGain) {
        html +=
            "<li class=\"unchecked\"><span class=\"mark\" aria-hidden=\"true\">\u2013</span>"
            "<span class=\"label\">Opus header output gain</span> " +
            LevelInHundredths(*audit.headerGain, true) +
            " dB: applied by the decoder, so in every figure here, and under the R128 gains</li>";
    }
    html += "</ul>\n";
}

void StaleTagList(std::string& html, const ReportContents& report)
{
    // The items are gathered first because the heading above them needs their count.
    std::string items;
    std::size_t count = 0;
    // Worked out once for the whole report and handed to each audit, instead of once per file.
    const std::vector<std::size_t> setOf = SetOfEachFile(report.sets, report.files->size());
    for (std::size_t i = 0; i < report.files->size(); ++i) {
        const FileReport file = report.files->figures(i);
        const TagAudit audit = AuditFile(file, i, report.sets, setOf);
        const GainTagCheck* stale = audit.firstStale();
        // A file is listed and counted once, by its first stale tag, however many it has.
        if (!stale) {
            continue;
        }
        ++count;
        const GainTagCheck& check = *stale;
        items += "<li><a class=\"name\" href=\"#" + FileAnchor(i) + "\">" + RowName(file) +
                 "</a> <span class=\"why\">" + check.name + " " + EscapeHtml(check.words) + "</span></li>\n";
    }
    if (count == 0) {
        return;
    }
    html += "<nav class=\"stale\" aria-labelledby=\"stale-title\"><h2 id=\"stale-title\">" +
            Counted(count, "file carries", "files carry") + " stale gain tags</h2><ol>\n" + items +
            "</ol></nav>\n";
}
