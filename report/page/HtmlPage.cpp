#include "page/HtmlPage.h"

#include "base/PathComponent.h"
#include "model/ChannelNote.h"
#include "page/Anchors.h"
#include "page/FileTimes.h"
#include "page/HtmlEscape.h"
#include "page/PageParts.h"
#include "page/PageStyle.h"
#include "page/SetSection.h"
#include "page/TagSection.h"
#include "page/Timeline.h"
#include "text/Words.h"
#include "verdict/TargetRequest.h"

#include <charconv>
#include <cstddef>
#include <cstdint>

namespace {

std::string Name(const FileReport& file)
{
    return RowName(file);
}

// "44.1 kHz": as %g writes it, but with a point whatever the locale.
std::string RateText(double rate)
{
    char text[32];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, rate / 1000.0, std::chars_format::general, 6);
    return (error == std::errc() ? std::string(text, end) : std::string("nan")) + " kHz";
}

// "6 (5.1, side)" for FFmpeg's "5.1(side)", "2 (stereo)"; where the file
// names no positions, the order they are taken in; and a mono file counted
// as two.
std::string ChannelsText(const FileFormat& format)
{
    std::string text = std::to_string(format.channels);
    if (format.dualMono) {
        text += format.layout.empty() ? "" : " (" + EscapeHtml(format.layout) + ")";
        return text + ", counted as two (dual mono, +3.01 dB)";
    }
    if (format.layout.empty()) {
        return format.positionsNamed || format.channels < 3
                   ? text
                   : text + " (no positions named, taken as " + EscapeHtml(format.assumedOrder) + ")";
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

// The figures of the summary tables: levels signed as everywhere on the
// page, a dash where the file or set was not measured.
std::string LevelCell(const FileReport& file, const char* cssClass, const char* label, double value,
                      bool signedLevel)
{
    return std::string("<td class=\"") + cssClass + "\" data-label=\"" + label + "\">" +
           (file.measured() ? Level(value, signedLevel) : std::string("\u2013")) + "</td>";
}

// The verdict in a few words: the criteria that fail, or why the file or
// set was not measured.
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

// "1 of 6 files pass, 4 fail, 1 not measured"; of sets "1 set: 0 pass, 1 fail".
std::string CountsText(const std::vector<Verdict>& verdicts, bool sets)
{
    const OutcomeCounts counts = CountOutcomes(verdicts);
    std::string text = sets
                           ? Counted(verdicts.size(), "set", "sets") + ": " + std::to_string(counts.pass)
                           : std::to_string(counts.pass) + " of " + Counted(verdicts.size(), "file", "files");
    text += " pass";
    if (counts.fail > 0 || sets) {
        text += ", " + std::to_string(counts.fail) + " fail";
    }
    if (counts.notMeasured > 0) {
        text += ", " + std::to_string(counts.notMeasured) + " not measured";
    }
    return text;
}

// PASS when every file and every set passes, as the exit status says.
void Banner(std::string& html, const ReportContents& report)
{
    const auto passes = [](const std::vector<Verdict>& verdicts) {
        return CountOutcomes(verdicts).pass == verdicts.size();
    };
    const bool pass = !report.verdicts.empty() && passes(report.verdicts) && passes(report.setVerdicts);
    html += std::string("<div class=\"banner ") + (pass ? "pass" : "fail") + "\" role=\"status\"><strong>" +
            (pass ? "PASS" : "FAIL") + "</strong> <span>" + CountsText(report.verdicts, false);
    if (!report.sets.empty()) {
        html += "; " + CountsText(report.setVerdicts, true);
    }
    html += "</span></div>\n";
}

// A file or set that does not pass, linked to its section, with its first
// failing criterion or why it was not measured.
std::string FailingItem(const char* kind, const std::string& anchor, const std::string& name,
                        const Verdict& verdict)
{
    const std::string why = verdict.outcome == Outcome::NotMeasured
                                ? "not measured: " + verdict.note
                                : verdict.criteria.front().label + " " + verdict.criteria.front().words;
    return "<li class=\"" + OutcomeClass(verdict.outcome) + "\">" + kind + "<a class=\"name\" href=\"#" +
           anchor + "\">" + name + "</a> <span class=\"why\">" + EscapeHtml(why) + "</span></li>\n";
}

// The sets and then the files that do not pass, in the order of their
// sections.
void FailingList(std::string& html, const ReportContents& report)
{
    std::string items;
    std::size_t sets = 0;
    for (std::size_t i = 0; i < report.sets.size(); ++i) {
        if (report.setVerdicts[i].outcome != Outcome::Pass) {
            ++sets;
            items += FailingItem("<span class=\"kind\">Set</span> ", SetAnchor(i),
                                 EscapeHtml(report.sets[i].name), report.setVerdicts[i]);
        }
    }
    std::size_t files = 0;
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        if (report.verdicts[i].outcome != Outcome::Pass) {
            ++files;
            items += FailingItem("", FileAnchor(i), Name(report.files[i]), report.verdicts[i]);
        }
    }
    if (items.empty()) {
        return;
    }
    std::string title;
    if (sets > 0) {
        title = Counted(sets, "set", "sets");
    }
    if (files > 0) {
        title += (title.empty() ? "" : " and ") + Counted(files, "file", "files");
    }
    title += files + sets == 1 ? " does not pass" : " do not pass";
    html += "<nav class=\"failing\" aria-labelledby=\"failing-title\"><h2 id=\"failing-title\">" + title +
            "</h2><ol>\n" + items + "</ol></nav>\n";
}

// A table of rows of figures with the verdict: one for the files, or, as
// cssClass says, one for the sets.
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

void SummaryRow(std::string& html, const std::string& anchor, const std::string& name,
                const FileReport& figures, const Verdict& verdict, bool staleTags = false)
{
    std::string notes =
        figures.measured() && figures.format.dualMono ? " <span class=\"note\">dual mono</span>" : "";
    if (staleTags) {
        notes += " <span class=\"note\">stale gain tags</span>";
    }
    html += "<tr class=\"" + OutcomeClass(verdict.outcome) + "\"><td class=\"name\"><a href=\"#" + anchor +
            "\">" + name + "</a>" + notes + "</td>" +
            LevelCell(figures, "il", "IL", figures.integrated, true) +
            LevelCell(figures, "lra", "LRA", figures.range, false) +
            LevelCell(figures, "tp", "MAXTP", static_cast<double>(figures.maxTruePeak), true) +
            "<td class=\"verdict\">" + ShortVerdict(verdict) + "</td></tr>\n";
}

// A row for every set, then one for every file.
void Summary(std::string& html, const ReportContents& report)
{
    if (!report.sets.empty()) {
        SummaryStart(html, "summary sets", "Set", report.target);
        for (std::size_t i = 0; i < report.sets.size(); ++i) {
            const SetReport& set = report.sets[i];
            SummaryRow(html, SetAnchor(i), EscapeHtml(set.name), set.programme, report.setVerdicts[i]);
        }
        html += "</tbody></table>\n";
    }
    SummaryStart(html, "summary", "File", report.target);
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        SummaryRow(html, FileAnchor(i), Name(report.files[i]), report.files[i], report.verdicts[i],
                   HasStaleTags(report, i));
    }
    html += "</tbody></table>\n";
}

void Format(std::string& html, const FileFormat& format, const std::string& more)
{
    html += "<dl class=\"format\">" + Term("Container", EscapeHtml(format.container)) +
            Term("Codec", EscapeHtml(format.codec)) + Term("Sample rate", RateText(format.sampleRate)) +
            Term("Channels", ChannelsText(format)) + Term("Duration", Clock(format.durationSeconds)) + more +
            "</dl>\n";
}

// What is said beside the verdict: how many tracks were measured, a
// programme that ended with its shortest track.
void Notes(std::string& html, const FileReport& file)
{
    for (const std::string& note : file.notes) {
        html += "<p class=\"note\">" + EscapeHtml(UpperFirst(note)) + "</p>";
    }
}

// The part measured, where one was asked: from its first frame to its last.
std::string RangeTerm(const FileReport& file)
{
    if (!file.ranged) {
        return "";
    }
    return Term("Range", FileTime(file, file.startSeconds) + " to " +
                             FileTimeUp(file, file.inFile(file.format.durationSeconds)));
}

// The start timecode and the rate it counts at, where the file has one.
std::string TimecodeTerm(const FileReport& file)
{
    if (file.startTimecode.empty()) {
        return "";
    }
    const double rate = static_cast<double>(file.frameRate.num) / static_cast<double>(file.frameRate.den);
    return Term("Start timecode", file.startTimecode + " at " + Shortest(rate, 4) + " fps");
}

// The true peak of each channel, so that a channel that clips can be found.
void ChannelPeaks(std::string& html, const FileReport& file)
{
    if (file.channelPeaks.size() < 2) {
        return;
    }
    html += "<dl class=\"channel-peaks\"><div><dt>True peak by channel</dt></div>";
    for (std::size_t c = 0; c < file.channelPeaks.size(); ++c) {
        const std::string name = c < file.channelNames.size() ? file.channelNames[c] : std::to_string(c + 1);
        html += Term(EscapeHtml(name), Level(file.channelPeaks[c], true) + " dBTP");
    }
    html += "</dl>\n";
}

// Every audio track of the file, in file order, with which were measured.
void Tracks(std::string& html, const FileReport& file)
{
    if (file.tracks.empty()) {
        return;
    }
    html += "<table class=\"tracks\"><caption>" + Counted(file.tracks.size(), "audio track", "audio tracks") +
            "</caption><thead><tr><th>#</th><th>Codec</th><th>Channels</th><th>Rate</th><th>Language</th>"
            "<th>Title</th><th>Duration</th><th>Measured</th></tr></thead><tbody>";
    for (std::size_t i = 0; i < file.tracks.size(); ++i) {
        const TrackReport& track = file.tracks[i];
        const AudioTrackInfo& info = track.info;
        FileFormat format;
        format.channels = info.channels;
        format.layout = info.layout;
        const auto cell = [](const char* label, const std::string& value) {
            return std::string("<td data-label=\"") + label + "\">" + value + "</td>";
        };
        html += std::string("<tr class=\"") + (track.measured ? "measured" : "unmeasured") + "\">" +
                cell("Track", std::to_string(i + 1)) + cell("Codec", EscapeHtml(info.codec)) +
                cell("Channels", ChannelsText(format)) + cell("Rate", RateText(info.sampleRate)) +
                cell("Language", EscapeHtml(info.language)) + cell("Title", EscapeHtml(info.title)) +
                cell("Duration",
                     info.durationSeconds > 0.0 ? Clock(info.durationSeconds) : std::string("\u2013")) +
                cell("Measured", track.measured ? "\u2713 yes" : "no") + "</tr>";
    }
    html += "</tbody></table>\n";
}

void FileSection(std::string& html, std::size_t index, std::size_t count, const FileReport& file,
                 const Verdict& verdict, const TagAudit* audit, const Target& target)
{
    std::string under = "<p class=\"path\">" + EscapeHtml(file.path) + "</p>";
    if (const std::string note = file.measured() ? ChannelNote(file.format) : ""; !note.empty()) {
        under += "<p class=\"note\">" + EscapeHtml(UpperFirst(note)) + "</p>";
    }
    if (file.measured() && file.format.dualMono) {
        under += "<p class=\"note\">Mono, counted as played on two speakers (dual mono, +3.01 dB)</p>";
    }
    SectionHead(html, "file", FileAnchor(index), index, count, Name(file), under, verdict);
    Notes(html, file);
    if (file.measured()) {
        const Target judged = TargetFor(file, target);
        Criteria(html, verdict);
        Chart(html, TimelineSvg(file, verdict, judged), file, judged, false);
    }
    html += "</div>\n";
    if (file.measured()) {
        FigureList(html, file, file.tooShort(), target, "", RangeTerm(file));
        ChannelPeaks(html, file);
        Format(html, file.format, TimecodeTerm(file));
        if (audit) {
            GainTags(html, *audit);
        }
        OversTable(html, verdict, target, file);
    }
    Tracks(html, file);
    html += "</section>\n";
}

void Footer(std::string& html, const std::vector<FileReport>& files, const RunInfo& run)
{
    html += "<footer><p>Analysed <time datetime=\"" + IsoTime(run.analysedAt) + "\">" +
            IsoTime(run.analysedAt) + "</time> by quorl-report " + EscapeHtml(run.version) +
            "</p><ul class=\"provenance\">";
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
    html += "</style></head><body>\n<header><h1>" + title + "</h1>";
    if (!run.title.empty()) {
        html += "<p class=\"kind\">Loudness report</p>";
    }
    Banner(html, report);
    html += "<p class=\"target\">Target: " + EscapeHtml(DescribeTarget(target)) + "</p></header>\n<main>\n";
    FailingList(html, report);
    StaleTagList(html, report);
    Summary(html, report);
    html += SetSections(report);
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileSection(html, i, files.size(), files[i], verdicts[i],
                    i < report.tagAudits.size() ? &report.tagAudits[i] : nullptr, target);
    }
    html += "</main>\n";
    Footer(html, files, run);
    html += "</body></html>\n";
    return html;
}
