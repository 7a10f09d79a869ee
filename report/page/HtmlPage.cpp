/*
 * Writes the report page to a stream from top to bottom: head, banner, summary, sections for sets
 * and files, and a footer. WriteHtml sets the order, and its helpers either append to a string or
 * write to the stream; a string has to be flushed before the next direct write, or the parts would
 * change places. Outcomes and set verdicts come ready in the report, while a file's verdict is
 * judged again from its figures where it is shown. Files are read again for each part that needs
 * them, instead of being held together.
 */
#include "page/HtmlPage.h"

#include "model/ChannelNote.h"
#include "page/Anchors.h"
#include "page/FileTimes.h"
#include "page/HtmlEscape.h"
#include "page/LibrarySummary.h"
#include "page/PageParts.h"
#include "page/PageStyle.h"
#include "page/SetSection.h"
#include "page/SummaryTable.h"
#include "page/TagSection.h"
#include "page/Timeline.h"
#include "page/TimelineChoice.h"
#include "text/Words.h"
#include "verdict/AuditTags.h"
#include "verdict/TargetRequest.h"

#include <cstddef>
#include <cstdint>

namespace {

// "6 (5.1, side)" for FFmpeg's "5.1(side)", "2 (stereo)"; where the file
// names no positions, the order they are taken in; and a mono file counted
// as two.
std::string ChannelsText(const FileFormat& format)
{
    std::string text = std::to_string(format.channels);
    // Comes first, so a mono file counted as two keeps its layout's text as it is and never
    // reaches the wording for unnamed positions.
    if (format.dualMono) {
        text += format.layout.empty() ? "" : " (" + EscapeHtml(format.layout) + ")";
        return text + ", counted as two (dual mono, +3.01 dB)";
    }
    // The order assumed is told only from three channels up: 2 channels without a layout give
    // plain "2".
    if (format.layout.empty()) {
        return format.positionsNamed || format.channels < 3
                   ? text
                   : text + " (no positions named, taken as " + EscapeHtml(format.assumedOrder) + ")";
    }
    // The layout's own brackets are dropped, since the result goes inside a pair: "5.1(side)"
    // becomes "5.1, side".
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
    // Works from the right, so an insertion does not move the places still to come, though the
    // narrow space is several bytes long: 12345678 is split at 5 and then at 2.
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, "\u202f");
    }
    return digits + (bytes == 1 ? " byte" : " bytes");
}

// "1 of 6 files pass, 4 fail, 1 not measured"; of sets "1 set: 0 pass, 1 fail".
std::string CountsText(const OutcomeCounts& counts, std::size_t all, bool sets)
{
    std::string text = sets ? Counted(all, "set", "sets") + ": " + std::to_string(counts.pass)
                            : std::to_string(counts.pass) + " of " + Counted(all, "file", "files");
    text += " pass";
    // Files leave out a count of no failures, but sets state it: "3 of 3 files pass" beside "2
    // sets: 2 pass, 0 fail".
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
    const OutcomeCounts files = CountOutcomes(report.outcomes);
    const OutcomeCounts sets = CountOutcomes(report.setVerdicts);
    // A report without files is a FAIL, while one without sets meets the last test as 0 == 0. A
    // file that was not measured is not among the passes, so it turns the banner to FAIL just as a
    // failing one does.
    const bool pass = !report.outcomes.empty() && files.pass == report.outcomes.size() &&
                      sets.pass == report.setVerdicts.size();
    html += std::string("<div class=\"banner ") + (pass ? "pass" : "fail") + "\" role=\"status\"><strong>" +
            (pass ? "PASS" : "FAIL") + "</strong> <span>" + CountsText(files, report.outcomes.size(), false);
    if (!report.sets.empty()) {
        html += "; " + CountsText(sets, report.setVerdicts.size(), true);
    }
    html += "</span></div>\n";
}

// A file or set that does not pass, linked to its section, with its first
// failing criterion or why it was not measured.
std::string FailingItem(const char* kind, const std::string& anchor, const std::string& name,
                        const Verdict& verdict)
{
    // A failing verdict must hold at least one criterion, and its failing ones first, as front()
    // is taken unchecked.
    const std::string why = verdict.outcome == Outcome::NotMeasured
                                ? "not measured: " + verdict.note
                                : verdict.criteria.front().label + " " + verdict.criteria.front().words;
    // kind and name go in as HTML, so callers escape them; why is still plain text and is escaped
    // here.
    return "<li class=\"" + OutcomeClass(verdict.outcome) + "\">" + kind + "<a class=\"name\" href=\"#" +
           anchor + "\">" + name + "</a> <span class=\"why\">" + EscapeHtml(why) + "</span></li>\n";
}

// The sets and then the files that do not pass, in the order of their
// sections.
void FailingList(std::string& html, const ReportContents& report)
{
    std::string items;
    std::size_t sets = 0;
    // setVerdicts runs parallel to sets: the same index means the same set in both, and in its
    // anchor.
    for (std::size_t i = 0; i < report.sets.size(); ++i) {
        if (report.setVerdicts[i].outcome != Outcome::Pass) {
            ++sets;
            items += FailingItem("<span class=\"kind\">Set</span> ", SetAnchor(i),
                                 EscapeHtml(report.sets[i].name), report.setVerdicts[i]);
        }
    }
    std::size_t files = 0;
    for (std::size_t i = 0; i < report.outcomes.size(); ++i) {
        // The outcome is tested before the file is read, so a passing file costs no reading here.
        if (report.outcomes[i] != Outcome::Pass) {
            ++files;
            const FileReport file = report.files->figures(i);
            items += FailingItem("", FileAnchor(i), RowName(file), Judge(file, report.target));
        }
    }
    // Where everything passes, the heading and its nav are left out too.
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
    // Singular only for one item in all: one set and one file make 2, hence "1 set and 1 file do
    // not pass".
    title += files + sets == 1 ? " does not pass" : " do not pass";
    html += "<nav class=\"failing\" aria-labelledby=\"failing-title\"><h2 id=\"failing-title\">" + title +
            "</h2><ol>\n" + items + "</ol></nav>\n";
}

// A row for every set, then one for every file.
void Summary(std::ostream& out, const ReportContents& report)
{
    std::string html;
    if (!report.sets.empty()) {
        SummaryStart(html, "summary sets", "Set", report.target);
        for (std::size_t i = 0; i < report.sets.size(); ++i) {
            const SetReport& set = report.sets[i];
            SummaryRow(html, SetAnchor(i), EscapeHtml(set.name), set.programme, report.setVerdicts[i]);
        }
        html += "</tbody></table>\n";
    }
    SummaryStart(html, "summary", "File", report.target);
    // AuditFile needs to know each file's set to check album gains, so the sets are laid out by
    // file once, before the loop.
    const std::vector<std::size_t> setOf = SetOfEachFile(report.sets, report.files->size());
    for (std::size_t i = 0; i < report.files->size(); ++i) {
        const FileReport file = report.files->figures(i);
        SummaryRow(html, FileAnchor(i), RowName(file), file, Judge(file, report.target),
                   AuditFile(file, i, report.sets, setOf).stale());
        // The first file's write also carries the table's head, still waiting in html. With no
        // files, the write after the loop sends it.
        out << html;
        html.clear();
    }
    out << html << "</tbody></table>\n";
}

// more is HTML placed after the duration as it stands; FileSection passes the start timecode's
// term, or an empty string.
void Format(std::string& html, const FileFormat& format, const std::string& more)
{
    html += "<dl class=\"format\">" + Term("Container", EscapeHtml(format.container)) +
            Term("Codec", EscapeHtml(format.codec)) + Term("Sample rate", KiloHertz(format.sampleRate)) +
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
    // The end goes through FileTimeUp, so its timecode names the last frame inside the part and
    // not the first one after it.
    return Term("Range", FileTime(file, file.startSeconds) + " to " +
                             FileTimeUp(file, file.inFile(file.format.durationSeconds)));
}

// The start timecode and the rate it counts at, where the file has one.
std::string TimecodeTerm(const FileReport& file)
{
    if (file.startTimecode.empty()) {
        return "";
    }
    // The rate is kept as a fraction and divided only for display: 30000 over 1001 is about 29.97.
    const double rate = static_cast<double>(file.frameRate.num) / static_cast<double>(file.frameRate.den);
    return Term("Start timecode", file.startTimecode + " at " + Shortest(rate, 4) + " fps");
}

// The true peak of each channel, so that a channel that clips can be found.
void ChannelPeaks(std::string& html, const FileReport& file)
{
    // A single channel's peak would add nothing to the file's own true peak.
    if (file.channelPeaks.size() < 2) {
        return;
    }
    html += "<dl class=\"channel-peaks\"><div><dt>True peak by channel</dt></div>";
    for (std::size_t c = 0; c < file.channelPeaks.size(); ++c) {
        // There may be fewer names than peaks; a channel past the last name goes by its number, so
        // index 2 is shown as 3.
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
        // Only the channel count and layout are filled in, which lets ChannelsText word a track as
        // it words the whole file.
        FileFormat format;
        format.channels = info.channels;
        format.layout = info.layout;
        // value is taken as HTML, so text from the file has to be escaped before it is passed in.
        const auto cell = [](const char* label, const std::string& value) {
            return std::string("<td data-label=\"") + label + "\">" + value + "</td>";
        };
        // The row's class tells measured tracks from the others. A duration of 0 or less is shown
        // as a dash, not as a time.
        html += std::string("<tr class=\"") + (track.measured ? "measured" : "unmeasured") + "\">" +
                cell("Track", std::to_string(i + 1)) + cell("Codec", EscapeHtml(info.codec)) +
                cell("Channels", ChannelsText(format)) + cell("Rate", KiloHertz(info.sampleRate)) +
                cell("Language", EscapeHtml(info.language)) + cell("Title", EscapeHtml(info.title)) +
                cell("Duration",
                     info.durationSeconds > 0.0 ? Clock(info.durationSeconds) : std::string("\u2013")) +
                cell("Measured", track.measured ? "\u2713 yes" : "no") + "</tr>";
    }
    html += "</tbody></table>\n";
}

// The file's section; its timeline as choice decides. setOf is the set each
// file is in (SetOfEachFile), for its album's gain tags.
void FileSection(std::ostream& out, std::size_t index, const ReportContents& report,
                 const std::vector<std::size_t>& setOf, TimelineChoice& choice)
{
    const ReportFiles& files = *report.files;
    const Target& target = report.target;
    // Decided from the outcome alone, before the file is read, because the answer says how to read
    // it: the series for a timeline to be drawn, otherwise just the figures.
    const TimelineChoice::Decision decision = choice.decide(report.outcomes[index]);
    const FileReport file =
        decision == TimelineChoice::Decision::Draw ? files.series(index) : files.figures(index);
    const Verdict verdict = Judge(file, target);
    std::string html;
    std::string under = "<p class=\"path\">" + EscapeHtml(file.path) + "</p>";
    if (const std::string note = file.measured() ? ChannelNote(file.format) : ""; !note.empty()) {
        under += "<p class=\"note\">" + EscapeHtml(UpperFirst(note)) + "</p>";
    }
    if (file.measured() && file.format.dualMono) {
        under += "<p class=\"note\">Mono, counted as played on two speakers (dual mono, +3.01 dB)</p>";
    }
    SectionHead(html, "file", FileAnchor(index), index, files.size(), RowName(file), under, verdict);
    Notes(html, file);
    if (file.measured()) {
        // The timeline and chart use the target TargetFor gives for this file, while Judge and the
        // figure list are handed the report's own.
        const Target judged = TargetFor(file, target);
        Criteria(html, verdict);
        if (decision == TimelineChoice::Decision::Draw) {
            const std::string svg = TimelineSvg(file, verdict, judged, {}, choice.points());
            // take has the last word once the drawing exists: a drawing it refuses is dropped, and
            // the page says that the timeline was left out, as for a file decided so beforehand.
            if (choice.take(svg)) {
                Chart(html, svg, file, judged, false, choice.points());
            } else {
                html += LeftOutTimeline();
            }
        } else if (decision == TimelineChoice::Decision::LeftOut) {
            html += LeftOutTimeline();
        }
    }
    html += "</div>\n";
    // What follows rests on measured figures, so a file that could not be measured goes straight
    // from its notes to its tracks.
    if (file.measured()) {
        FigureList(html, file, target, "", RangeTerm(file));
        ChannelPeaks(html, file);
        Format(html, file.format, TimecodeTerm(file));
        GainTags(html, AuditFile(file, index, report.sets, setOf));
        OversTable(html, verdict, target, file, OversOneARow(files.size()));
    }
    // Kept outside the test above, so the tracks are listed for an unmeasured file too.
    Tracks(html, file);
    html += "</section>\n";
    out << html;
}

// Where the files were kept, when a store was used: how many were measured
// and how many taken from it; and the files of the folders left out.
void RunLines(std::string& html, const RunInfo& run)
{
    const StoreUse& store = run.store;
    const std::string measured =
        store.measured == 0 ? "none measured" : Counted(store.measured, "file", "files") + " measured";
    // A store with a path takes precedence over merged ones, and with neither no store line is
    // written. Two merged stores read like "From 2 stores (a, b): 10 files, none measured".
    if (!store.path.empty()) {
        html += "<p class=\"store\">Store " + EscapeHtml(store.path) + ": " + measured + ", " +
                std::to_string(store.reused) + " taken from it</p>";
    } else if (!store.merged.empty()) {
        std::string names;
        for (const std::string& path : store.merged) {
            names += (names.empty() ? "" : ", ") + EscapeHtml(path);
        }
        html += "<p class=\"store\">From " + Counted(store.merged.size(), "store", "stores") + " (" + names +
                "): " + Counted(store.reused, "file", "files") + ", " + measured + "</p>";
    }
    const SkippedFiles& skipped = run.skipped;
    if (skipped.total() > 0) {
        std::string why;
        if (skipped.notAudio > 0) {
            why = std::to_string(skipped.notAudio) + " not audio";
        }
        if (skipped.notFollowed > 0) {
            // The comma goes in only after a first reason: "3 not audio, 2 not followed ...", or
            // either one alone.
            why += (why.empty() ? "" : ", ") + std::to_string(skipped.notFollowed) +
                   " not followed (links out of the folder, or not regular files)";
        }
        html += "<p class=\"skipped\">" + Counted(skipped.total(), "file", "files") +
                " found in the folders left out: " + why + "</p>";
    }
}

void Footer(std::ostream& out, const ReportFiles& files, const RunInfo& run)
{
    out << "<footer><p>Analysed <time datetime=\"" + IsoTime(run.analysedAt) + "\">" +
               IsoTime(run.analysedAt) + "</time> by quorl-report " + EscapeHtml(run.version) +
               "</p><ul class=\"provenance\">";
    // Reads the files once more for their paths, sizes and dates, one at a time.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileReport file = files.figures(i);
        std::string html = "<li><span class=\"name\">" + EscapeHtml(file.path) + "</span> ";
        // A size of 0 is still a size and reads "0 bytes"; the other words are for a file that has
        // none.
        html += file.bytes ? Bytes(*file.bytes) : std::string("no size (not a regular file)");
        if (file.modified) {
            html += ", modified " + IsoTime(*file.modified);
        }
        out << html << "</li>";
    }
    out << "</ul></footer>\n";
}

}  // namespace

void WriteHtml(const ReportContents& report, std::ostream& out)
{
    const ReportFiles& files = *report.files;
    const Target& target = report.target;
    const RunInfo& run = report.run;
    // This one flag chooses the policy, the extra style, the body's class, the kind of summary and
    // the script. They depend on one another, so they must all follow it.
    const bool library = files.size() > kLibraryFiles;
    // Escaped once here, as it goes into both the title element and the heading.
    const std::string title = run.title.empty() ? "Loudness report" : EscapeHtml(run.title);
    // With default-src 'none' and no script-src, a browser runs no script at all. A library's page
    // names the hash of its one script, and that script alone may run; styles are allowed inline
    // because they are part of the page.
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'" +
        (library ? std::string("; script-src '") + kLibraryScriptHash + "'" : std::string()) +
        "\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<meta name=\"color-scheme\" content=\"light dark\"><title>" +
        title + "</title><style>";
    html += kPageStyle;
    if (library) {
        // Follows the page's style, so that where two rules weigh the same the library's wins.
        html += kLibraryStyle;
    }
    html += std::string("</style></head><body") + (library ? " class=\"library\"" : "") + ">\n<header><h1>" +
            title + "</h1>";
    if (!run.title.empty()) {
        html += "<p class=\"kind\">Loudness report</p>";
    }
    Banner(html, report);
    html += "<p class=\"target\">Target: " + EscapeHtml(DescribeTarget(target)) + "</p>";
    RunLines(html, run);
    html += "</header>\n<main>\n";
    // Flushed before the summary, since WriteLibrarySummary and Summary write to the stream
    // themselves.
    out << html;
    if (library) {
        WriteLibrarySummary(report, out);
    } else {
        html.clear();
        FailingList(html, report);
        StaleTagList(html, report);
        out << html;
        Summary(out, report);
    }
    // One choice serves the sets and then the files, in page order, so what it decides for a file
    // can take account of the timelines before it.
    TimelineChoice choice(report.timelines, files.size());
    WriteSetSections(report, choice, out);
    const std::vector<std::size_t> setOf = SetOfEachFile(report.sets, files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileSection(out, i, report, setOf, choice);
    }
    out << "</main>\n";
    Footer(out, files, run);
    if (library) {
        // Placed after the table because the script looks for it as soon as it runs, and gives up
        // if it is not there.
        out << "<script>" << kLibraryScript << "</script>";
    }
    out << "</body></html>\n";
}
