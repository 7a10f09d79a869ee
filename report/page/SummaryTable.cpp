/*
 * Builds the summary table piece by piece, as HTML appended to the caller's string. SummaryStart
 * opens the table and its body, and SummaryRow then adds one line per call, putting together
 * RowNotes, three LevelCell figures and ShortVerdict. Nothing here closes the table, so the caller
 * does that after the last row.
 */
#include "page/SummaryTable.h"

#include "page/HtmlEscape.h"
#include "page/PageParts.h"
#include "text/Words.h"
#include "verdict/Judge.h"

std::string LevelCell(const FileReport& file, const char* cssClass, const char* label, double value,
                      bool signedLevel)
{
    return std::string("<td class=\"") + cssClass + "\" data-label=\"" + label + "\">" +
           (file.measured() ? Level(value, signedLevel) : std::string("\u2013")) + "</td>";
}

// Criteria that pass are left out. If two fail, labelled "Integrated" and "True peak", the
// outcome's name is followed by ": integrated, true peak"; with none failing it stands alone.
std::string ShortVerdict(const Verdict& verdict)
{
    std::string text = std::string("<span class=\"outcome\">") + OutcomeName(verdict.outcome) + "</span>";
    if (verdict.outcome == Outcome::NotMeasured) {
        return text + ": " + EscapeHtml(verdict.note);
    }
    std::string failing;
    for (const Criterion& criterion : verdict.criteria) {
        if (!criterion.pass) {
            failing += (failing.empty() ? "" : ", ") + LowerFirst(criterion.label);
        }
    }
    return failing.empty() ? text : text + ": " + failing;
}

// The five columns declared here must match, in number and order, the five cells SummaryRow
// writes.
void SummaryStart(std::string& html, const char* cssClass, const char* first, const Target& target)
{
    html +=
        std::string("<table class=\"listing ") + cssClass +
        "\"><colgroup><col class=\"name\"><col class=\"figure\"><col class=\"figure\">"
        "<col class=\"figure\"><col class=\"verdict\"></colgroup><thead><tr><th>" +
        first + "</th><th class=\"figure\">IL (" + target.unit +
        ")</th><th class=\"figure\">LRA (LU)</th><th class=\"figure\">MAXTP (dBTP)</th><th>Verdict</th></tr>"
        "</thead><tbody>\n";
}

std::string RowNotes(const FileReport& figures, bool staleTags)
{
    // Dual mono is told only of a measured file; stale tags are told either way.
    std::string notes =
        figures.measured() && figures.format.dualMono ? " <span class=\"note\">dual mono</span>" : "";
    if (staleTags) {
        notes += " <span class=\"note\">stale gain tags</span>";
    }
    return notes;
}

// The anchor and name go into the markup as they stand, so the caller passes them ready for HTML.
void SummaryRow(std::string& html, const std::string& anchor, const std::string& name,
                const FileReport& figures, const Verdict& verdict, bool staleTags)
{
    html += "<tr class=\"" + OutcomeClass(verdict.outcome) + "\"><td class=\"name\"><a href=\"#" + anchor +
            "\">" + name + "</a>" + RowNotes(figures, staleTags) + "</td>" +
            LevelCell(figures, "il", "IL", figures.integrated, true) +
            LevelCell(figures, "lra", "LRA", figures.range, false) +
            LevelCell(figures, "tp", "MAXTP", static_cast<double>(figures.maxTruePeak), true) +
            "<td class=\"verdict\">" + ShortVerdict(verdict) + "</td></tr>\n";
}
