/*
 * Builds the HTML fragments that make up a section by appending to the caller's string, or by
 * returning a piece for the caller to place. An outcome becomes a class name that the style sheet
 * colours, and the same name is used on the section and on the word in its verdict. SectionHead
 * comes first and leaves both its section and its head div open, so whatever is appended next
 * lands inside them. Times pass through the file's inFile before they are formatted. Names,
 * labels, units and ready-made pieces go in as HTML; only a verdict's note and a criterion's words
 * are escaped here.
 */
#include "page/PageParts.h"

#include "page/FileTimes.h"
#include "page/HtmlEscape.h"
#include "page/OverRuns.h"
#include "page/Timeline.h"
#include "text/Words.h"

#include <algorithm>
#include <cmath>

namespace {

// The class covers the value alone, with the unit outside the span. Neither is escaped.
std::string Figure(const char* cssClass, const std::string& value, const std::string& unit)
{
    return std::string("<span class=\"") + cssClass + "\">" + value + "</span> " + unit;
}

// The largest sample as read, in dBFS to a tenth.
double SamplePeak(const FileReport& file)
{
    // Converted to decibels before rounding, so the tenth is one of a decibel and not of the
    // linear sample value.
    return Tenths(DecibelsOf(file.samplePeakLinear));
}

}  // namespace

std::string OutcomeClass(Outcome outcome)
{
    // A space in a class attribute separates two classes: "not measured" has to become
    // "not-measured" for the style sheet's rules to match it.
    std::string name = OutcomeName(outcome);
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

void SectionHead(std::string& html, const char* kind, const std::string& id, std::size_t index,
                 std::size_t count, const std::string& name, const std::string& under, const Verdict& verdict)
{
    // index counts from zero: index 1 with a count of 6 reads "2 of 6". The id, name and under are
    // inserted as they come, so the caller must have escaped any plain text in them. Two elements
    // stay open at the end, the head div and the section around it, and have to be closed in that
    // order.
    const std::string outcome = OutcomeClass(verdict.outcome);
    html += std::string("<section class=\"") + kind + " " + outcome + "\" id=\"" + id +
            "\"><div class=\"head\"><p class=\"ordinal\">" + UpperFirst(kind) + " " +
            std::to_string(index + 1) + " of " + std::to_string(count) + "</p><h2>" + name + "</h2>" + under +
            "<p class=\"verdict\"><span class=\"outcome " + outcome + "\">" +
            UpperFirst(OutcomeName(verdict.outcome)) + "</span>" +
            (verdict.outcome == Outcome::NotMeasured ? ": " + EscapeHtml(verdict.note) : std::string()) +
            "</p>\n";
}

void Criteria(std::string& html, const Verdict& verdict)
{
    // The order is that of verdict.criteria; nothing is sorted here.
    html += "<ul class=\"criteria\">";
    for (const Criterion& criterion : verdict.criteria) {
        const char* outcome = criterion.pass ? "pass" : "fail";
        // The tick or cross is hidden from screen readers, which get the visually hidden word
        // "pass" or "fail" instead, so the result depends on neither colour nor symbol.
        html += std::string("<li class=\"") + outcome + "\"><span class=\"mark\" aria-hidden=\"true\">" +
                (criterion.pass ? "\u2713" : "\u2717") + "</span><span class=\"hidden\">" + outcome +
                ": </span><span class=\"label\">" + criterion.label + "</span> " +
                EscapeHtml(criterion.words) + "</li>";
    }
    html += "</ul>\n";
}

void Chart(std::string& html, const std::string& svg, const FileReport& file, const Target& target,
           bool joins, std::size_t points)
{
    // With more steps than points the legend describes each curve as a band from lowest to
    // highest; with exactly as many it does not. points therefore has to be the number the svg was
    // drawn with, or the legend would describe another drawing.
    const bool bands = file.steps.size() > points;
    html += "<figure>" + svg + "\n<ul class=\"legend\"><li><i class=\"momentary\"></i>momentary (400 ms)" +
            (bands ? ", its lowest to highest" : "") +
            "</li><li><i class=\"short-term\"></i>short-term (3 s)" +
            (bands ? ", its lowest to highest" : "") +
            "</li><li><i class=\"integrated\"></i>integrated</li>"
            "<li><i class=\"target\"></i>target \u00b1" +
            Limit(target.tolerance) +
            " LU</li><li><i class=\"range\"></i>loudness range (10th to 95th percentile)</li>";
    // This entry and those for joins and for the unmeasured part appear only where they apply. The
    // one for true peaks is listed even when the verdict has no overs.
    if (target.maxShortTerm) {
        html += "<li><i class=\"short-term-limit\"></i>short-term limit</li>";
    }
    html +=
        "<li><i class=\"peak-marks\"></i>true peak above " + Limit(target.maxTruePeak, true) + " dBTP</li>";
    if (joins) {
        html += "<li><i class=\"join\"></i>where the next file starts</li>";
    }
    if (file.ranged) {
        html += "<li><i class=\"outside\"></i>not measured (outside the range)</li>";
    }
    html += "</ul>\n</figure>";
}

std::string Term(const std::string& term, const std::string& value)
{
    // A div around each pair keeps the term beside its value when the style sheet wraps the list.
    // Both arguments are taken as HTML.
    return "<div><dt>" + term + "</dt><dd>" + value + "</dd></div>";
}

void FigureList(std::string& html, const FileReport& file, const Target& target, const std::string& peakWhere,
                const std::string& more)
{
    // The note explains the integrated loudness and follows that figure alone. A file that is both
    // too short and silent is called too short, as that is tested first.
    std::string note;
    if (file.tooShort()) {
        note = " (too short)";
    } else if (file.silent()) {
        note = " (silent)";
    }
    const double peak = file.maxTruePeak;
    // A level that is not finite, such as minus infinity, was reached at no moment, so no time is
    // given for it. peakWhere is dropped for the same reason below.
    const auto at = [&](double level, double seconds) {
        return std::isfinite(level) ? " at " + FileTime(file, file.inFile(seconds)) : std::string();
    };
    html += "<dl class=\"figures\">" +
            Term("Integrated loudness", Figure("il", Level(file.integrated, true), target.unit) + note) +
            Term("Loudness range", Figure("lra", Level(file.range), "LU")) +
            Term("Maximum true peak", Figure("tp", Level(peak, true), "dBTP") +
                                          at(peak, file.maxTruePeakSeconds) +
                                          (std::isfinite(peak) ? peakWhere : std::string())) +
            Term("Maximum sample peak", Level(SamplePeak(file), true) + " dBFS") +
            Term("Maximum momentary", Level(file.maxMomentary, true) + " " + target.unit +
                                          at(file.maxMomentary, file.maxMomentarySeconds)) +
            Term("Maximum short-term", Level(file.maxShortTerm, true) + " " + target.unit +
                                           at(file.maxShortTerm, file.maxShortTermSeconds)) +
            more + "</dl>\n";
}

void OversTable(std::string& html, const Verdict& verdict, const Target& target, const FileReport& file,
                std::size_t oneARow)
{
    const std::size_t count = verdict.overs.size();
    if (count == 0) {
        return;
    }
    const std::vector<OverRun> runs = OverRuns(verdict.overs, oneARow);
    // The extra column, its cells and the longer caption all hang on this one flag, so header and
    // rows keep the same number of columns. With oneARow at 100, 100 overs are listed singly and
    // 101 are grouped.
    const bool grouped = count > oneARow;
    // The caption counts the overs themselves, and the runs separately. The cast makes the gap
    // read "10" where to_string of a double would give "10.000000"; a fraction of a second in the
    // constant would be cut off.
    html += "<table class=\"overs\"><caption>" + Counted(count, "true-peak over", "true-peak overs") +
            " above " + Limit(target.maxTruePeak, true) + " dBTP" +
            (grouped ? ", in " + Counted(runs.size(), "run", "runs") + " of overs less than " +
                           std::to_string(static_cast<int>(kRunGapSeconds)) + " s apart"
                     : std::string()) +
            "</caption><thead><tr><th>From</th><th>To</th>" + (grouped ? "<th>Overs</th>" : "") +
            "<th>Peak (dBTP)</th></tr></thead><tbody>";
    for (const OverRun& run : runs) {
        html += "<tr><td>" + FileTimeCell(file, file.inFile(run.start), false) + "</td><td>" +
                FileTimeCell(file, file.inFile(run.end), true) + "</td>" +
                (grouped ? "<td>" + std::to_string(run.count) + "</td>" : "") + "<td>" +
                Level(run.peak, true) + "</td></tr>";
    }
    html += "</tbody></table>\n";
}
