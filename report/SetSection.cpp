#include "SetSection.h"

#include "Escape.h"
#include "PathComponent.h"
#include "Timeline.h"
#include "Words.h"

#include <cmath>
#include <limits>

const char kSetStyle[] = R"css(
section.set { border-top: 3px double #c9d1d8; padding-top: 14px; margin-top: 22px; }
.set .criteria { list-style: none; padding: 0; margin: 6px 0; }
.set .criteria li { margin: 2px 0; }
.set .criteria .pass .outcome { color: #19703a; }
.set .criteria .fail .outcome { color: #b3261e; }
.set .members { font-size: 14px; }
.set .members td.left-out { color: #7a5b00; }
svg .join { stroke: #4a545e; stroke-width: 1; stroke-dasharray: 2 3; }
)css";

namespace {

std::string OutcomeWord(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Pass: return "pass";
    case Outcome::Fail: return "fail";
    case Outcome::NotMeasured: break;
    }
    return "not-measured";
}

// The set's files one after another as one programme for the timeline: the
// steps of each laid from where it starts on the set's axis (to the nearest
// step), the time between filled with silence.
FileReport Joined(const SetReport& set, const std::vector<FileReport>& files, const std::vector<double>& starts)
{
    FileReport joined = set.programme;
    joined.stepSeconds = kStepSeconds;
    const double silence = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < set.members.size(); ++i) {
        const FileReport& file = files[set.members[i]];
        if (!file.measured()) {
            continue;
        }
        const auto first = static_cast<std::size_t>(std::lround(starts[i] / kStepSeconds));
        joined.steps.resize(std::max(joined.steps.size(), first), LoudnessStep{silence, silence});
        joined.steps.insert(joined.steps.end(), file.steps.begin(), file.steps.end());
    }
    return joined;
}

void Criteria(std::string& html, const Verdict& verdict, const SetReport& set)
{
    html += "<ul class=\"criteria\">";
    if (verdict.outcome == Outcome::NotMeasured) {
        html += "<li>" + EscapeHtml(verdict.note) + "</li>";
    }
    for (const Criterion& criterion : verdict.criteria) {
        html += std::string("<li class=\"") + (criterion.pass ? "pass" : "fail") + "\"><span class=\"outcome\">" +
                (criterion.pass ? "pass" : "fail") + "</span> " + EscapeHtml(criterion.label) + ": " +
                EscapeHtml(criterion.words) + "</li>";
    }
    if (const std::string note = LeftOutNote(set); !note.empty()) {
        html += "<li class=\"not-measured\">" + EscapeHtml(note) + "</li>";
    }
    html += "</ul>\n";
}

void Figures(std::string& html, const SetReport& set, const Target& target)
{
    const FileReport& whole = set.programme;
    html += "<table class=\"figures\"><tr><th>Integrated loudness</th><td><span class=\"il\">" +
            RowFigure(whole.integrated) + "</span> " + target.unit + "</td><th>Maximum momentary</th><td>" +
            RowFigure(whole.maxMomentary) + " " + target.unit + "</td></tr><tr><th>Loudness range</th><td>" +
            "<span class=\"lra\">" + RowFigure(whole.range) + "</span> LU</td><th>Maximum short-term</th><td>" +
            RowFigure(whole.maxShortTerm) + " " + target.unit + "</td></tr><tr><th>Maximum true peak</th><td>" +
            "<span class=\"tp\">" + RowFigure(static_cast<double>(whole.maxTruePeak)) + "</span> dBTP</td>" +
            "<th>Duration</th><td>" + Clock(whole.format.durationSeconds) + "</td></tr></table>\n";
}

void Members(std::string& html, const SetReport& set, const std::vector<FileReport>& files,
             const std::vector<double>& starts, std::string (*fileAnchor)(std::size_t))
{
    html += "<table class=\"members\"><thead><tr><th>#</th><th>File</th><th>From</th><th>IL</th>"
            "</tr></thead><tbody>";
    for (std::size_t i = 0; i < set.members.size(); ++i) {
        const FileReport& file = files[set.members[i]];
        html += "<tr><td>" + std::to_string(i + 1) + "</td><td><a href=\"#" + fileAnchor(set.members[i]) +
                "\">" + EscapeHtml(lastPathComponent(file.path)) + "</a></td>";
        if (file.measured()) {
            html += "<td>" + Clock(starts[i]) + "</td><td class=\"il\">" + RowFigure(file.integrated) + "</td>";
        } else {
            html += "<td class=\"left-out\" colspan=\"2\">not measured, left out</td>";
        }
        html += "</tr>";
    }
    html += "</tbody></table>\n";
}

}  // namespace

std::string SetSections(const ReportContents& report, std::string (*fileAnchor)(std::size_t file))
{
    std::string html;
    for (std::size_t s = 0; s < report.sets.size(); ++s) {
        const SetReport& set = report.sets[s];
        const Verdict& verdict = report.setVerdicts[s];
        const std::string outcome = OutcomeWord(verdict.outcome);
        html += "<section class=\"set " + outcome + "\" id=\"set-" + std::to_string(s + 1) + "\"><h2>Set: " +
                EscapeHtml(set.name) + "</h2><p class=\"verdict\"><span class=\"outcome " + outcome + "\">" +
                OutcomeName(verdict.outcome) + "</span>, " + std::to_string(set.members.size()) +
                (set.members.size() == 1 ? " file" : " files") + " as one programme</p>\n";
        Criteria(html, verdict, set);
        const std::vector<double> starts = MemberStarts(set, report.files);
        if (set.programme.measured()) {
            Figures(html, set, report.target);
            std::vector<Join> joins;
            for (std::size_t i = 1; i < set.members.size(); ++i) {
                if (report.files[set.members[i]].measured() && starts[i] > 0.0) {
                    joins.push_back({starts[i], lastPathComponent(report.files[set.members[i]].path)});
                }
            }
            html += TimelineSvg(Joined(set, report.files, starts), verdict, report.target, joins) + "\n";
        }
        Members(html, set, report.files, starts, fileAnchor);
        html += "</section>\n";
    }
    return html;
}
