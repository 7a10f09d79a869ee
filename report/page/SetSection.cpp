/*
 * Writes one section for each set in the report: the head, the criteria and timeline, the figures,
 * the table of member files and the true-peak overs. Each section is gathered in a string through
 * the shared page parts and sent to the stream once complete. A set whose programme was not
 * measured keeps only its head and its member table. The TimelineChoice is the caller's and
 * carries over from set to set: it is asked before a timeline is drawn and again with the finished
 * drawing, and either answer can put a note in its place.
 */
#include "page/SetSection.h"

#include "base/PathComponent.h"
#include "page/Anchors.h"
#include "page/FileTimes.h"
#include "page/HtmlEscape.h"
#include "page/PageParts.h"
#include "page/SummaryTable.h"
#include "page/Timeline.h"
#include "text/Words.h"
#include "verdict/TargetRequest.h"

namespace {

// The set's files in order, each with where it starts on the set's axis
// and its integrated loudness, or left out.
void Members(std::string& html, const SetReport& set, const ReportFiles& files,
             const std::vector<double>& starts, const std::string& unit)
{
    html +=
        "<table class=\"listing members\"><colgroup><col class=\"number\"><col class=\"name\">"
        "<col class=\"figure\"><col class=\"figure\"></colgroup><thead><tr><th>#</th><th>File</th>"
        "<th class=\"figure\">From</th><th class=\"figure\">IL (" +
        unit + ")</th></tr></thead><tbody>";
    // starts runs parallel to set.members, with an entry for left-out files too. The row number is
    // the position in the set, so a left-out file still uses one up.
    for (std::size_t i = 0; i < set.members.size(); ++i) {
        const FileReport file = files.figures(set.members[i]);
        html += "<tr><td class=\"number\">" + std::to_string(i + 1) + "</td><td class=\"name\"><a href=\"#" +
                FileAnchor(set.members[i]) + "\">" + RowName(file) + "</a></td>";
        if (file.measured()) {
            // On a narrow screen the style sheet hides the table's head and prints data-label
            // before each figure instead.
            html += "<td class=\"from\" data-label=\"From\">" + Clock(starts[i]) +
                    "</td><td class=\"il\" data-label=\"IL\">" + Level(file.integrated, true) + "</td>";
        } else {
            // Spans both figure columns, so the row still fills the table's four.
            html += "<td class=\"left-out\" colspan=\"2\">not measured, left out</td>";
        }
        html += "</tr>";
    }
    html += "</tbody></table>\n";
}

}  // namespace

void WriteSetSections(const ReportContents& report, TimelineChoice& choice, std::ostream& out)
{
    const ReportFiles& files = *report.files;
    for (std::size_t s = 0; s < report.sets.size(); ++s) {
        const SetReport& set = report.sets[s];
        // Verdicts are matched to sets by index, so both lists must be in the same order.
        const Verdict& verdict = report.setVerdicts[s];
        std::string html;
        std::string under =
            "<p class=\"about\">" + Counted(set.members.size(), "file", "files") + " as one programme</p>";
        if (const std::string note = LeftOutNote(set); !note.empty()) {
            under += "<p class=\"left-out\">" + EscapeHtml(UpperFirst(note)) + "</p>";
        }
        // The name is escaped here because SectionHead inserts it as HTML.
        SectionHead(html, "set", SetAnchor(s), s, report.sets.size(), EscapeHtml(set.name), under, verdict);
        const std::vector<double>& starts = set.memberStarts;
        const FileReport& whole = set.programme;
        if (whole.measured()) {
            Criteria(html, verdict);
            // Besides Draw and LeftOut, a decision may call for neither a chart nor a note; then
            // nothing is added.
            const TimelineChoice::Decision decision = choice.decide(verdict.outcome);
            if (decision == TimelineChoice::Decision::Draw) {
                std::vector<Join> joins;
                // The first file starts with the programme and needs no mark. Nor does a later one
                // that starts at 0: with starts of 0, 0 and 180 s, only the third file gets a
                // join, provided it was measured.
                for (std::size_t i = 1; i < set.members.size(); ++i) {
                    const FileReport member = files.figures(set.members[i]);
                    if (member.measured() && starts[i] > 0.0) {
                        joins.push_back({starts[i], lastPathComponent(member.path)});
                    }
                }
                // The set's series is fetched only here, once a timeline is to be drawn.
                const FileReport joined = files.setSeries(set);
                const Target judged = TargetFor(whole, report.target);
                const std::string svg = TimelineSvg(joined, verdict, judged, joins, choice.points());
                // The choice sees the finished drawing and can still turn it down.
                if (choice.take(svg)) {
                    Chart(html, svg, joined, judged, !joins.empty(), choice.points());
                } else {
                    html += LeftOutTimeline();
                }
            } else if (decision == TimelineChoice::Decision::LeftOut) {
                html += LeftOutTimeline();
            }
        }
        // Closes the head that SectionHead opened, whether or not the set was measured.
        html += "</div>\n";
        if (whole.measured()) {
            // FigureList puts this after the time of the maximum true peak and omits it when that
            // peak is not finite.
            FigureList(html, whole, report.target,
                       " in " + EscapeHtml(lastPathComponent(files.figures(set.loudestMember).path)),
                       Term("Duration", Clock(whole.format.durationSeconds)));
        }
        // Written for an unmeasured set as well, so that its files are still listed.
        Members(html, set, files, starts, report.target.unit);
        if (whole.measured()) {
            // How many overs get their own row depends on the number of files in the whole report,
            // not in this set.
            OversTable(html, verdict, report.target, whole, OversOneARow(files.size()));
        }
        html += "</section>\n";
        out << html;
    }
}
