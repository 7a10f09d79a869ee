#include "HtmlReport.h"

#include "Escape.h"
#include "PageStyle.h"
#include "SetSection.h"
#include "PathComponent.h"
#include "Timeline.h"
#include "Words.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace {

// The overs a file's table lists; the count says how many more there are.
constexpr std::size_t kListedOvers = 20;

// The outcome's name as a class: "pass", "fail", "not-measured".
std::string OutcomeClass(Outcome outcome)
{
    std::string name = OutcomeName(outcome);
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

std::string Anchor(std::size_t index)
{
    return "file-" + std::to_string(index + 1);
}

std::string Name(const FileReport& file)
{
    return EscapeHtml(lastPathComponent(file.path));
}

std::string RateText(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g kHz", rate / 1000.0);
    return text;
}

// "6 (5.1, side)" for FFmpeg's "5.1(side)", "2 (stereo)".
std::string ChannelsText(const FileFormat& format)
{
    std::string text = std::to_string(format.channels);
    if (format.layout.empty()) {
        return text;
    }
    std::string layout;
    for (const char c : format.layout) {
        if (c == '(') {
            layout += ", ";
        } else if (c != ')') {
            layout += c;
        }
    }
    return text + " (" + EscapeHtml(layout) + ")";
}

// A byte count with its thousands apart: "12 345 678 bytes".
std::string Bytes(std::uint64_t bytes)
{
    std::string digits = std::to_string(bytes);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, "\u202f");
    }
    return digits + (bytes == 1 ? " byte" : " bytes");
}

// The figures of the summary table: levels signed as everywhere on the page,
// a dash where the file was not measured.
std::string LevelCell(const FileReport& file, const char* cssClass, const char* label, double value,
                      bool signedLevel)
{
    return std::string("<td class=\"") + cssClass + "\" data-label=\"" + label + "\">" +
           (file.measured() ? Level(value, signedLevel) : std::string("\u2013")) + "</td>";
}

// The verdict in a few words: the criteria that fail, or why the file was
// not measured.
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

void Banner(std::string& html, const std::vector<Verdict>& verdicts)
{
    const OutcomeCounts counts = CountOutcomes(verdicts);
    const bool pass = counts.pass == verdicts.size() && !verdicts.empty();
    html += std::string("<div class=\"banner ") + (pass ? "pass" : "fail") + "\" role=\"status\"><strong>" +
            (pass ? "PASS" : "FAIL") + "</strong> <span>" + std::to_string(counts.pass) + " of " +
            Counted(verdicts.size(), "file", "files") + " pass";
    if (counts.fail > 0) {
        html += ", " + std::to_string(counts.fail) + " fail";
    }
    if (counts.notMeasured > 0) {
        html += ", " + std::to_string(counts.notMeasured) + " not measured";
    }
    html += "</span></div>\n";
}

// The files that do not pass, each linked to its section, with its first
// failing criterion or why it was not measured.
void FailingList(std::string& html, const std::vector<FileReport>& files, const std::vector<Verdict>& verdicts)
{
    std::string items;
    std::size_t count = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Verdict& verdict = verdicts[i];
        if (verdict.outcome == Outcome::Pass) {
            continue;
        }
        ++count;
        const std::string why = verdict.outcome == Outcome::NotMeasured
                                    ? "not measured: " + verdict.note
                                    : verdict.criteria.front().label + " " + verdict.criteria.front().words;
        items += "<li class=\"" + OutcomeClass(verdict.outcome) + "\"><a class=\"name\" href=\"#" + Anchor(i) +
                 "\">" + Name(files[i]) + "</a> <span class=\"why\">" + EscapeHtml(why) + "</span></li>\n";
    }
    if (count > 0) {
        html += "<nav class=\"failing\" aria-labelledby=\"failing-title\"><h2 id=\"failing-title\">" +
                Counted(count, "file does", "files do") + " not pass</h2><ol>\n" + items + "</ol></nav>\n";
    }
}

void Summary(std::string& html, const std::vector<FileReport>& files, const std::vector<Verdict>& verdicts,
             const Target& target)
{
    html += "<table class=\"summary\"><colgroup><col class=\"name\"><col class=\"figure\"><col class=\"figure\">"
            "<col class=\"figure\"><col class=\"verdict\"></colgroup><thead><tr><th>File</th><th>IL (" +
            target.unit + ")</th><th>LRA (LU)</th><th>MAXTP (dBTP)</th><th>Verdict</th></tr></thead><tbody>\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileReport& file = files[i];
        html += "<tr class=\"" + OutcomeClass(verdicts[i].outcome) + "\"><td class=\"name\"><a href=\"#" +
                Anchor(i) + "\">" + Name(file) + "</a></td>" +
                LevelCell(file, "il", "IL", file.integrated, true) +
                LevelCell(file, "lra", "LRA", file.range, false) +
                LevelCell(file, "tp", "MAXTP", static_cast<double>(file.maxTruePeak), true) +
                "<td class=\"verdict\">" + ShortVerdict(verdicts[i]) + "</td></tr>\n";
    }
    html += "</tbody></table>\n";
}

void Criteria(std::string& html, const Verdict& verdict)
{
    html += "<ul class=\"criteria\">";
    for (const Criterion& criterion : verdict.criteria) {
        const char* outcome = criterion.pass ? "pass" : "fail";
        html += std::string("<li class=\"") + outcome + "\"><span class=\"mark\" aria-hidden=\"true\">" +
                (criterion.pass ? "\u2713" : "\u2717") + "</span><span class=\"hidden\">" + outcome +
                ": </span><span class=\"label\">" + criterion.label + "</span> " + EscapeHtml(criterion.words) +
                "</li>";
    }
    html += "</ul>\n";
}

void Term(std::string& html, const char* term, const std::string& value)
{
    html += std::string("<div><dt>") + term + "</dt><dd>" + value + "</dd></div>";
}

std::string Figure(const char* cssClass, const std::string& value, const std::string& unit)
{
    return std::string("<span class=\"") + cssClass + "\">" + value + "</span> " + unit;
}

void Figures(std::string& html, const FileReport& file, const Target& target)
{
    std::string note;
    if (file.tooShort()) {
        note = " (too short)";
    } else if (file.silent()) {
        note = " (silent)";
    }
    html += "<dl class=\"figures\">";
    Term(html, "Integrated loudness", Figure("il", Level(file.integrated, true), target.unit) + note);
    Term(html, "Loudness range", Figure("lra", Level(file.range), "LU"));
    const double peak = file.maxTruePeak;
    Term(html, "Maximum true peak",
         Figure("tp", Level(peak, true), "dBTP") +
             (std::isfinite(peak) ? " at " + Clock(file.maxTruePeakSeconds) : std::string()));
    Term(html, "Maximum momentary", Level(file.maxMomentary, true) + " " + target.unit);
    Term(html, "Maximum short-term", Level(file.maxShortTerm, true) + " " + target.unit);
    html += "</dl>\n";
}

void Format(std::string& html, const FileFormat& format)
{
    html += "<dl class=\"format\">";
    Term(html, "Container", EscapeHtml(format.container));
    Term(html, "Codec", EscapeHtml(format.codec));
    Term(html, "Sample rate", RateText(format.sampleRate));
    Term(html, "Channels", ChannelsText(format));
    Term(html, "Duration", Clock(format.durationSeconds));
    html += "</dl>\n";
}

void Legend(std::string& html, const FileReport& file, const Target& target)
{
    const bool bands = file.steps.size() > kMaxCurvePoints;
    html += std::string("<ul class=\"legend\"><li><i class=\"momentary\"></i>momentary (400 ms)") +
            (bands ? ", its lowest to highest" : "") + "</li><li><i class=\"short-term\"></i>short-term (3 s)" +
            (bands ? ", its lowest to highest" : "") +
            "</li><li><i class=\"integrated\"></i>integrated</li>"
            "<li><i class=\"target\"></i>target \u00b1" +
            Level(target.tolerance) +
            " LU</li><li><i class=\"range\"></i>loudness range (10th to 95th percentile)</li>";
    if (target.maxShortTerm) {
        html += "<li><i class=\"short-term-limit\"></i>short-term limit</li>";
    }
    html += "<li><i class=\"peak-marks\"></i>true peak above " + Level(target.maxTruePeak, true) +
            " dBTP</li></ul>\n";
}

void OversTable(std::string& html, const Verdict& verdict, const Target& target)
{
    const std::size_t count = verdict.overs.size();
    if (count == 0) {
        return;
    }
    html += "<table class=\"overs\"><caption>" + Counted(count, "true-peak over", "true-peak overs") +
            " above " + Level(target.maxTruePeak, true) + " dBTP" +
            (count > kListedOvers ? ", the first " + std::to_string(kListedOvers) : std::string()) +
            "</caption><thead><tr><th>From</th><th>To</th><th>Peak (dBTP)</th></tr></thead><tbody>";
    for (std::size_t i = 0; i < std::min(count, kListedOvers); ++i) {
        const Over& over = verdict.overs[i];
        html += "<tr><td>" + Clock(over.start) + "</td><td>" + ClockUp(over.end) + "</td><td>" +
                Level(over.peak, true) + "</td></tr>";
    }
    html += "</tbody></table>\n";
}

void FileSection(std::string& html, std::size_t index, std::size_t count, const FileReport& file,
                 const Verdict& verdict, const Target& target)
{
    const std::string outcome = OutcomeClass(verdict.outcome);
    html += "<section class=\"file " + outcome + "\" id=\"" + Anchor(index) +
            "\"><div class=\"head\"><p class=\"ordinal\">File " + std::to_string(index + 1) + " of " +
            std::to_string(count) + "</p><h2>" + Name(file) + "</h2><p class=\"path\">" + EscapeHtml(file.path) +
            "</p><p class=\"verdict\"><span class=\"outcome " + outcome + "\">" +
            UpperFirst(OutcomeName(verdict.outcome)) + "</span>" +
            (file.measured() ? "" : ": " + EscapeHtml(verdict.note)) + "</p>\n";
    if (file.measured()) {
        Criteria(html, verdict);
        html += "<figure>" + TimelineSvg(file, verdict, target) + "\n";
        Legend(html, file, target);
        html += "</figure>";
    }
    html += "</div>\n";
    if (file.measured()) {
        Figures(html, file, target);
        Format(html, file.format);
        OversTable(html, verdict, target);
    }
    html += "</section>\n";
}

void Footer(std::string& html, const std::vector<FileReport>& files, const RunInfo& run)
{
    html += "<footer><p>Analysed <time datetime=\"" + IsoTime(run.analysedAt) + "\">" + IsoTime(run.analysedAt) +
            "</time> by quorl-report " + EscapeHtml(run.version) + "</p><ul class=\"provenance\">";
    for (const FileReport& file : files) {
        html += "<li><span class=\"name\">" + EscapeHtml(file.path) + "</span> ";
        html += file.bytes ? Bytes(*file.bytes) : std::string("no size (not a regular file)");
        if (file.modified) {
            html += ", modified " + IsoTime(*file.modified);
        }
        html += "</li>";
    }
    html += "</ul></footer>\n";
}

}  // namespace

std::string RenderHtml(const ReportContents& report)
{
    const std::vector<FileReport>& files = report.files;
    const std::vector<Verdict>& verdicts = report.verdicts;
    const Target& target = report.target;
    const RunInfo& run = report.run;
    const std::string title = run.title.empty() ? "Loudness report" : EscapeHtml(run.title);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<meta name=\"color-scheme\" content=\"light dark\"><title>" +
        title + "</title><style>";
    html += kPageStyle;
    html += kSetStyle;
    html += "</style></head><body>\n<header><h1>" + title + "</h1>";
    if (!run.title.empty()) {
        html += "<p class=\"kind\">Loudness report</p>";
    }
    Banner(html, verdicts);
    html += "<p class=\"target\">Target: " + EscapeHtml(DescribeTarget(target)) + "</p></header>\n<main>\n";
    FailingList(html, files, verdicts);
    Summary(html, files, verdicts, target);
    html += SetSections(report, Anchor);
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileSection(html, i, files.size(), files[i], verdicts[i], target);
    }
    html += "</main>\n";
    Footer(html, files, run);
    html += "</body></html>\n";
    return html;
}
