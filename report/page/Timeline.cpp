#include "page/Timeline.h"

#include "base/PathComponent.h"
#include "page/Envelope.h"
#include "page/FileTimes.h"
#include "page/HtmlEscape.h"
#include "text/Words.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// The drawing's own units; the page scales it to its width, and sets the
// size of its text in these units for the width it is shown at.
constexpr double kWidth = 960.0;
constexpr double kHeight = 310.0;
// Room below for a line of timecode labels under the time labels.
constexpr double kTimecodeLine = 26.0;
constexpr double kLeft = 78.0;
constexpr double kRight = 940.0;
constexpr double kTop = 14.0;
constexpr double kBottom = 262.0;
constexpr double kMarkHeight = 10.0;

std::string Number(double value)
{
    return Fixed(value, 2);
}

// The levels the y axis spans: room above the loudest figure, and below the
// quietest of the target, the integrated loudness and the range.
struct LevelAxis {
    double top;
    double bottom;

    double y(double lufs) const
    {
        if (!(lufs > bottom)) {  // -inf and NaN too
            return kBottom;
        }
        if (lufs > top) {
            return kTop;
        }
        return kTop + (top - lufs) / (top - bottom) * (kBottom - kTop);
    }
};

LevelAxis MakeLevelAxis(const FileReport& file, const Target& target)
{
    double high = target.integrated + target.tolerance;
    double low = target.integrated - target.tolerance;
    for (const double level : {file.maxMomentary, file.maxShortTerm, file.integrated, file.rangeHigh}) {
        if (std::isfinite(level)) {
            high = std::max(high, level);
        }
    }
    for (const double level : {file.integrated, file.rangeLow}) {
        if (std::isfinite(level)) {
            low = std::min(low, level);
        }
    }
    if (target.maxShortTerm) {
        high = std::max(high, *target.maxShortTerm);
    }
    LevelAxis axis{std::ceil((high + 2.0) / 5.0) * 5.0, std::floor((low - 12.0) / 5.0) * 5.0};
    axis.bottom = std::min(axis.bottom, axis.top - 30.0);
    return axis;
}

struct TimeAxis {
    double seconds;  // the whole width, from the start of the file

    double x(double at) const { return kLeft + at / seconds * (kRight - kLeft); }
};

// Seconds between ticks: the first of these that gives at most ten.
double TickSpacing(double seconds)
{
    constexpr std::array<double, 16> kSpacings = {1,   2,   5,   10,   15,   30,   60,    120,
                                                  300, 600, 900, 1800, 3600, 7200, 10800, 21600};
    for (const double spacing : kSpacings) {
        if (seconds / spacing <= 10.0) {
            return spacing;
        }
    }
    return std::ceil(seconds / 10.0 / 21600.0) * 21600.0;
}

void HorizontalLine(std::string& svg, const char* cssClass, double y, const std::string& extra = "")
{
    const std::string at = Number(y);
    svg += std::string("<line class=\"") + cssClass + "\"" + extra + " x1=\"" + Number(kLeft) + "\" x2=\"" +
           Number(kRight) + "\" y1=\"" + at + "\" y2=\"" + at + "\"/>";
}

void LevelGrid(std::string& svg, std::string& labels, const LevelAxis& axis, const std::string& unit)
{
    const double spacing = axis.top - axis.bottom > 40.0 ? 10.0 : 5.0;
    for (double level = std::ceil(axis.bottom / spacing) * spacing; level <= axis.top; level += spacing) {
        HorizontalLine(svg, "level-tick", axis.y(level), " data-lufs=\"" + Number(level) + "\"");
        std::string label = Level(level, true);
        label.erase(label.size() - 2);  // the levels are whole: no tenths
        labels += "<text class=\"level-label\" x=\"" + Number(kLeft - 8.0) + "\" y=\"" +
                  Number(axis.y(level)) + "\" dy=\"0.35em\" text-anchor=\"end\">" + label + "</text>";
    }
    const std::string middle = Number((kTop + kBottom) / 2.0);
    labels += "<text class=\"axis-title\" x=\"26\" y=\"" + middle + "\" transform=\"rotate(-90 26 " + middle +
              ")\" text-anchor=\"middle\">" + unit + "</text>";
}

void TimeGrid(std::string& svg, std::string& labels, const TimeAxis& axis, const FileReport& file)
{
    const double spacing = TickSpacing(axis.seconds);
    const bool hours = axis.seconds >= 3600.0;
    std::size_t index = 0;
    for (double at = 0.0; at <= axis.seconds + 1e-9; at += spacing, ++index) {
        const std::string x = Number(axis.x(at));
        svg += "<line class=\"time-tick\" x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + Number(kTop) +
               "\" y2=\"" + Number(kBottom + 5.0) + "\"/>";
        // Every other label gives way where the page shows the text large.
        // The last label ends at the axis' end, so that large text stays in the drawing.
        const bool last = at + spacing > axis.seconds + 1e-9 && at > 0.0;
        labels += std::string("<text class=\"time-label") + (index % 2 ? " minor" : "") + "\" x=\"" +
                  (last ? Number(kRight) : x) + "\" y=\"" + Number(kBottom + 10.0) +
                  "\" dy=\"1em\" text-anchor=\"" + (last ? "end" : "middle") + "\">" + TickLabel(at, hours) +
                  "</text>";
        // A label of timecode is twice as wide: one under every other tick,
        // every fourth where the page shows the text large; the first starts
        // at its tick.
        const std::string timecode = index % 2 ? std::string() : TimecodeAt(file, at);
        if (!timecode.empty()) {
            const char* anchor = last ? "end" : index == 0 ? "start" : "middle";
            labels += std::string("<text class=\"timecode-label") + (index % 4 ? " minor" : "") + "\" x=\"" +
                      (last ? Number(kRight) : x) + "\" y=\"" + Number(kBottom + 10.0 + kTimecodeLine) +
                      "\" dy=\"1em\" text-anchor=\"" + anchor + "\">" + timecode + "</text>";
        }
    }
}

// A band across the whole plot, its fill and, drawn later above the curves
// so that it shows along the whole axis however loud the programme, its
// edges.
void Band(std::string& svg, std::string& edges, const char* name, const LevelAxis& axis, double high,
          double low, const std::string& title)
{
    const double top = axis.y(high);
    const double bottom = axis.y(low);
    svg += std::string("<rect class=\"") + name + "-band\" x=\"" + Number(kLeft) + "\" y=\"" + Number(top) +
           "\" width=\"" + Number(kRight - kLeft) + "\" height=\"" + Number(bottom - top) + "\"><title>" +
           title + "</title></rect>";
    const std::string edge = std::string(name) + "-edge";
    HorizontalLine(edges, edge.c_str(), top);
    HorizontalLine(edges, edge.c_str(), bottom);
}

// A curve: every step as a line where they fit the budget; else, for each
// run of steps, a filled band from its lowest to its highest level (so that
// no peak or dip is lost) with a line through its mean level on top.
void Curve(std::string& bands, std::string& lines, const char* cssClass, const FileReport& file,
           double LoudnessStep::*member, std::size_t most, const TimeAxis& time, const LevelAxis& level)
{
    const std::vector<EnvelopeRun> runs = Envelope(file.steps, member, most);
    const bool whole = runs.size() == file.steps.size();
    const auto x = [&](const EnvelopeRun& run) {
        // A run's middle, as the end of a step: a step alone at its end.
        return Number(
            time.x(file.inFile((static_cast<double>(run.first + run.end) / 2.0 + 0.5) * file.stepSeconds)));
    };
    const auto add = [](std::string& list, const std::string& across, double up) {
        if (!list.empty()) {
            list += ' ';
        }
        list += across;
        list += ',';
        list += Number(up);
    };
    std::string points;
    for (const EnvelopeRun& run : runs) {
        add(points, x(run), level.y(whole ? run.high : run.mean));
    }
    lines += std::string("<polyline class=\"") + cssClass + "\" points=\"" + points + "\"/>";
    if (whole) {
        return;
    }
    std::string outline;
    for (const EnvelopeRun& run : runs) {
        add(outline, x(run), level.y(run.high));
    }
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        add(outline, x(*run), level.y(run->low));
    }
    bands += std::string("<polygon class=\"") + cssClass + "-band\" points=\"" + outline + "\"/>";
}

// A mark along the top for every over; overs closer than a unit share one,
// so that a long programme with many keeps a small page.
void PeakMarks(std::string& svg, const std::vector<Over>& overs, const Target& target, const TimeAxis& time,
               const FileReport& file)
{
    constexpr double kMinWidth = 2.0;
    svg += "<g class=\"peak-marks\">";
    for (std::size_t first = 0; first < overs.size();) {
        std::size_t last = first;
        double peak = overs[first].peak;
        while (last + 1 < overs.size() && time.x(overs[last + 1].start) - time.x(overs[last].end) < 1.0) {
            peak = std::max(peak, overs[++last].peak);
        }
        const double x = time.x(file.inFile(overs[first].start));
        const double width = std::max(time.x(file.inFile(overs[last].end)) - x, kMinWidth);
        svg += "<rect x=\"" + Number(x) + "\" y=\"" + Number(kTop) + "\" width=\"" + Number(width) +
               "\" height=\"" + Number(kMarkHeight) + "\"><title>true peak " + Level(peak, true) +
               " dBTP, above " + Limit(target.maxTruePeak, true) + " dBTP, " +
               FileTime(file, file.inFile(overs[first].start)) + "\u2013" +
               FileTimeUp(file, file.inFile(overs[last].end)) + "</title></rect>";
        first = last + 1;
    }
    svg += "</g>";
}

// A dashed line from top to bottom where each file of a set starts.
void JoinMarks(std::string& svg, const std::vector<Join>& joins, const TimeAxis& time)
{
    if (joins.empty()) {
        return;
    }
    svg += "<g class=\"joins\">";
    for (const Join& join : joins) {
        const std::string x = Number(time.x(join.seconds));
        svg += "<line class=\"join\" x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + Number(kTop) + "\" y2=\"" +
               Number(kBottom) + "\"><title>" + EscapeHtml(join.name) + " from " + Clock(join.seconds) +
               "</title></line>";
    }
    svg += "</g>";
}

// Where a part of the file was measured: the rest of the file shaded as
// not measured, and the part's edges marked.
void RangeMarks(std::string& svg, const FileReport& file, const TimeAxis& time)
{
    if (!file.ranged) {
        return;
    }
    const double start = file.startSeconds;
    const double end = file.inFile(file.format.durationSeconds);
    svg += "<g class=\"range-marks\">";
    const auto outside = [&](double from, double to) {
        if (to - from <= 0.0) {
            return;
        }
        svg += "<rect class=\"outside\" x=\"" + Number(time.x(from)) + "\" y=\"" + Number(kTop) +
               "\" width=\"" + Number(time.x(to) - time.x(from)) + "\" height=\"" + Number(kBottom - kTop) +
               "\"><title>not measured, " + FileTime(file, from) + "\u2013" + FileTimeUp(file, to) +
               "</title></rect>";
    };
    outside(0.0, start);
    outside(end, time.seconds);
    for (const auto& [at, words] : {std::pair{start, "measured from "}, std::pair{end, "measured to "}}) {
        const std::string x = Number(time.x(at));
        svg += "<line class=\"range-limit\" x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + Number(kTop) +
               "\" y2=\"" + Number(kBottom) + "\"><title>" + words +
               (at == start ? FileTime(file, at) : FileTimeUp(file, at)) + "</title></line>";
    }
    svg += "</g>";
}

// What the drawing shows, in words, for a reader that cannot see it.
std::string Description(const FileReport& file, const Verdict& verdict, const Target& target, double seconds,
                        std::size_t joins)
{
    std::string text = "Loudness timeline of " + lastPathComponent(file.path) +
                       (file.programme.empty() ? "" : " \u00b7 " + file.programme) + ", " + Clock(seconds);
    if (file.ranged) {
        text += ", measured from " + FileTime(file, file.startSeconds) + " to " +
                FileTimeUp(file, file.inFile(file.format.durationSeconds));
    }
    if (joins > 0) {
        text += ", " + std::to_string(joins + 1) + " files one after another";
    }
    if (std::isfinite(file.maxShortTerm)) {
        text += "; short-term loudness at most " + Level(file.maxShortTerm, true) + " " + target.unit;
    }
    if (std::isfinite(file.integrated)) {
        text += "; integrated " + Level(file.integrated, true) + " " + target.unit;
    }
    text += "; target " + Limit(target.integrated, true) + " " + target.unit + " \u00b1" +
            Limit(target.tolerance) + " LU; ";
    text += Counted(verdict.overs.size(), "true-peak over", "true-peak overs");
    return EscapeHtml(text + " above " + Limit(target.maxTruePeak, true) + " dBTP");
}

}  // namespace

std::string TimelineSvg(const FileReport& file, const Verdict& verdict, const Target& target)
{
    return TimelineSvg(file, verdict, target, {});
}

std::string TimelineSvg(const FileReport& file, const Verdict& verdict, const Target& target,
                        const std::vector<Join>& joins, std::size_t points)
{
    const LevelAxis level = MakeLevelAxis(file, target);
    const TimeAxis time{std::max({file.inFile(file.format.durationSeconds),
                                  file.inFile(static_cast<double>(file.steps.size()) * file.stepSeconds),
                                  file.ranged ? file.fileSeconds : 0.0, kStepSeconds})};
    const double height = kHeight + (TimecodeAt(file, 0.0).empty() ? 0.0 : kTimecodeLine);

    std::string svg = "<svg class=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      Number(kWidth) + " " + Number(height) + "\" role=\"img\" aria-label=\"" +
                      Description(file, verdict, target, time.seconds, joins.size()) + "\">";
    svg += "<rect class=\"plot\" x=\"" + Number(kLeft) + "\" y=\"" + Number(kTop) + "\" width=\"" +
           Number(kRight - kLeft) + "\" height=\"" + Number(kBottom - kTop) + "\"/>";
    std::string edges;
    if (std::isfinite(file.rangeLow) && std::isfinite(file.rangeHigh) && file.rangeHigh > file.rangeLow) {
        Band(svg, edges, "range", level, file.rangeHigh, file.rangeLow,
             "loudness range " + Level(file.rangeLow, true) + " to " + Level(file.rangeHigh, true) + " " +
                 target.unit);
    }
    Band(svg, edges, "target", level, target.integrated + target.tolerance,
         target.integrated - target.tolerance,
         "target " + Limit(target.integrated, true) + " " + target.unit + " \u00b1" +
             Limit(target.tolerance) + " LU");
    std::string labels;
    LevelGrid(svg, labels, level, target.unit);
    TimeGrid(svg, labels, time, file);
    std::string lines;
    Curve(svg, lines, "momentary", file, &LoudnessStep::momentary, points, time, level);
    Curve(svg, lines, "short-term", file, &LoudnessStep::shortTerm, points, time, level);
    svg += lines;
    if (target.maxShortTerm) {
        HorizontalLine(svg, "short-term-limit", level.y(*target.maxShortTerm));
    }
    if (std::isfinite(file.integrated)) {
        const std::string y = Number(level.y(file.integrated));
        svg += "<line class=\"integrated\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kRight) + "\" y1=\"" +
               y + "\" y2=\"" + y + "\"><title>integrated " + Level(file.integrated, true) + " " +
               target.unit + "</title></line>";
    }
    svg += "<rect class=\"frame\" x=\"" + Number(kLeft) + "\" y=\"" + Number(kTop) + "\" width=\"" +
           Number(kRight - kLeft) + "\" height=\"" + Number(kBottom - kTop) + "\"/>";
    svg += edges;
    RangeMarks(svg, file, time);
    PeakMarks(svg, verdict.overs, target, time, file);
    JoinMarks(svg, joins, time);
    svg += labels + "</svg>";
    return svg;
}
