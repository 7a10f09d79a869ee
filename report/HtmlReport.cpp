#include "HtmlReport.h"

#include "Escape.h"
#include "SetSection.h"
#include "PathComponent.h"
#include "Timeline.h"
#include "Words.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <limits>

namespace {

constexpr char kStyle[] = R"css(
body { font: 15px/1.45 system-ui, "DejaVu Sans", sans-serif; color: #1d232a; background: #fff;
       margin: 0 auto; max-width: 1000px; padding: 20px; }
h1 { font-size: 24px; margin: 0 0 6px; }
h2 { font-size: 18px; margin: 0 0 4px; overflow-wrap: anywhere; }
.path { color: #5a6570; margin: 0 0 8px; overflow-wrap: anywhere; font-size: 13px; }
table { border-collapse: collapse; margin: 10px 0; }
th, td { padding: 3px 10px; text-align: left; border-bottom: 1px solid #dde2e6; }
td.il, td.lra, td.tp { text-align: right; font-variant-numeric: tabular-nums; }
.summary a { color: inherit; overflow-wrap: break-word; }
.pass .outcome, .outcome.pass { color: #19703a; font-weight: 600; }
.fail .outcome, .outcome.fail { color: #b3261e; font-weight: 600; }
.not-measured .outcome, .outcome.not-measured { color: #7a5b00; font-weight: 600; }
.counts span { margin-right: 14px; }
section.file { border-top: 2px solid #c9d1d8; padding-top: 14px; margin-top: 22px; }
.format, .figures { font-size: 14px; }
.figures th { font-weight: normal; color: #4a545e; }
svg.timeline { width: 100%; height: auto; display: block; }
svg .plot { fill: #fbfcfd; stroke: #aab4bd; }
svg .level-tick, svg .time-tick { stroke: #e3e7ea; }
svg text { font: 12px system-ui, "DejaVu Sans", sans-serif; fill: #4a545e; }
svg .target-band { fill: #2e9d55; fill-opacity: 0.3; }
svg .range-band { fill: #6d7f91; fill-opacity: 0.15; }
svg .momentary { fill: none; stroke: #7fb2e5; stroke-width: 0.8; }
svg .short-term { fill: none; stroke: #1f4e9c; stroke-width: 1.6; }
svg .integrated { stroke: #e07b00; stroke-width: 1.6; stroke-dasharray: 6 4; }
svg .peak-marks rect { fill: #d32f2f; }
.legend { list-style: none; padding: 0; margin: 6px 0 0; font-size: 13px; color: #4a545e; }
.legend li { display: inline-block; margin-right: 16px; }
.legend i { display: inline-block; width: 18px; height: 10px; margin-right: 5px; vertical-align: middle; }
.legend .momentary { border-top: 2px solid #7fb2e5; height: 0; }
.legend .short-term { border-top: 3px solid #1f4e9c; height: 0; }
.legend .integrated { border-top: 2px dashed #e07b00; height: 0; }
.legend .target-band { background: rgba(46, 157, 85, 0.4); }
.legend .range-band { background: rgba(109, 127, 145, 0.25); }
.legend .peak-marks { background: #d32f2f; height: 6px; }
footer { margin-top: 28px; color: #6b7681; font-size: 12px; }
)css";

// The outcome's name as a class: "pass", "fail", "not-measured".
std::string OutcomeClass(Outcome outcome)
{
    std::string name = OutcomeName(outcome);
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

std::string Capitalized(std::string word)
{
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') {
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    }
    return word;
}

std::string ReasonText(const Verdict& verdict)
{
    std::string text;
    for (const std::string& reason : Reasons(verdict)) {
        text += (text.empty() ? "" : "; ") + EscapeHtml(reason);
    }
    return text;
}

std::string Anchor(std::size_t index)
{
    return "file-" + std::to_string(index + 1);
}

std::string RateText(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g kHz", rate / 1000.0);
    return text;
}

std::string Figure(const char* cssClass, double value)
{
    return std::string("<span class=\"") + cssClass + "\">" + RowFigure(value) + "</span>";
}

void Summary(std::string& html, const std::vector<FileReport>& files,
             const std::vector<Verdict>& verdicts, const Target& target)
{
    const OutcomeCounts counts = CountOutcomes(verdicts);
    html += "<header><h1>Loudness report</h1><p class=\"target\">Target: " +
            EscapeHtml(DescribeTarget(target)) + "</p><p class=\"counts\"><span class=\"pass\">" +
            std::to_string(counts.pass) + " pass</span><span class=\"fail\">" +
            std::to_string(counts.fail) + " fail</span><span class=\"not-measured\">" +
            std::to_string(counts.notMeasured) + " not measured</span><span>" +
            std::to_string(files.size()) + (files.size() == 1 ? " file" : " files") +
            "</span></p></header>\n";
    html += "<table class=\"summary\"><thead><tr><th>File</th><th>IL (LUFS)</th><th>LRA (LU)</th>"
            "<th>MAXTP (dBTP)</th><th>Verdict</th></tr></thead><tbody>\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileReport& file = files[i];
        const Verdict& verdict = verdicts[i];
        const double nan = std::numeric_limits<double>::quiet_NaN();
        html += std::string("<tr class=\"") + OutcomeClass(verdict.outcome) + "\"><td><a href=\"#" +
                Anchor(i) + "\">" + EscapeHtml(lastPathComponent(file.path)) +
                "</a></td><td class=\"il\">" + RowFigure(file.measured() ? file.integrated : nan) +
                "</td><td class=\"lra\">" + RowFigure(file.measured() ? file.range : nan) +
                "</td><td class=\"tp\">" +
                RowFigure(file.measured() ? static_cast<double>(file.maxTruePeak) : nan) +
                "</td><td><span class=\"outcome\">" + OutcomeName(verdict.outcome) + "</span>: " +
                ReasonText(verdict) + "</td></tr>\n";
    }
    html += "</tbody></table>\n";
}

void FormatTable(std::string& html, const FileFormat& format)
{
    std::string channels = std::to_string(format.channels);
    if (!format.layout.empty()) {
        channels += " (" + EscapeHtml(format.layout) + ")";
    }
    html += "<table class=\"format\"><tr><th>Container</th><th>Codec</th><th>Sample rate</th>"
            "<th>Channels</th><th>Duration</th></tr><tr><td>" +
            EscapeHtml(format.container) + "</td><td>" + EscapeHtml(format.codec) + "</td><td>" +
            RateText(format.sampleRate) + "</td><td>" + channels + "</td><td>" +
            Clock(format.durationSeconds) + "</td></tr></table>\n";
}

void FiguresTable(std::string& html, const FileReport& file)
{
    html += "<table class=\"figures\"><tr><th>Integrated loudness</th><td>" +
            Figure("il", file.integrated) + " LUFS</td><th>Maximum momentary</th><td>" +
            RowFigure(file.maxMomentary) + " LUFS</td></tr><tr><th>Loudness range</th><td>" +
            Figure("lra", file.range) + " LU</td><th>Maximum short-term</th><td>" +
            RowFigure(file.maxShortTerm) + " LUFS</td></tr><tr><th>Maximum true peak</th><td>" +
            Figure("tp", static_cast<double>(file.maxTruePeak)) + " dBTP</td><th>at</th><td>" +
            Clock(file.maxTruePeakSeconds) + "</td></tr></table>\n";
}

void Legend(std::string& html, const Target& target)
{
    html += "<ul class=\"legend\"><li><i class=\"momentary\"></i>momentary (400 ms)</li>"
            "<li><i class=\"short-term\"></i>short-term (3 s)</li>"
            "<li><i class=\"integrated\"></i>integrated</li>"
            "<li><i class=\"target-band\"></i>target ±" + Level(target.tolerance) + " LU</li>"
            "<li><i class=\"range-band\"></i>loudness range (10th to 95th percentile)</li>"
            "<li><i class=\"peak-marks\"></i>true peak above " + Level(target.maxTruePeak) +
            " dBTP</li></ul>\n";
}

void FileSection(std::string& html, std::size_t index, const FileReport& file,
                 const Verdict& verdict, const Target& target)
{
    const std::string outcome = OutcomeClass(verdict.outcome);
    html += "<section class=\"file " + outcome + "\" id=\"" + Anchor(index) + "\"><h2>" +
            EscapeHtml(lastPathComponent(file.path)) + "</h2><p class=\"path\">" +
            EscapeHtml(file.path) + "</p><p class=\"verdict\"><span class=\"outcome " + outcome +
            "\">" + Capitalized(OutcomeName(verdict.outcome)) + "</span>: " + ReasonText(verdict) +
            "</p>\n";
    if (file.measured()) {
        FormatTable(html, file.format);
        FiguresTable(html, file);
        html += TimelineSvg(file, verdict, target) + "\n";
        Legend(html, target);
    }
    html += "</section>\n";
}

}  // namespace

std::string RenderHtml(const ReportContents& report)
{
    const std::vector<FileReport>& files = report.files;
    const std::vector<Verdict>& verdicts = report.verdicts;
    const Target& target = report.target;
    const RunInfo& run = report.run;
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Loudness report</title><style>";
    html += kStyle;
    html += kSetStyle;
    html += "</style></head><body>\n";
    Summary(html, files, verdicts, target);
    html += SetSections(report, Anchor);
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileSection(html, i, files[i], verdicts[i], target);
    }
    html += "<footer>quorl-report " + EscapeHtml(run.version) + "</footer>\n</body></html>\n";
    return html;
}
