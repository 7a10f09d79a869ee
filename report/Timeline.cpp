#include "Timeline.h"

#include "Envelope.h"
#include "Escape.h"
#include "Words.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

constexpr double kWidth = 960.0;
constexpr double kHeight = 300.0;
constexpr double kLeft = 56.0;
constexpr double kRight = 926.0;
constexpr double kTop = 12.0;
constexpr double kBottom = 270.0;
constexpr double kMarkHeight = 8.0;

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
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
    LevelAxis axis{std::ceil((high + 2.0) / 5.0) * 5.0, std::floor((low - 12.0) / 5.0) * 5.0};
    axis.bottom = std::min(axis.bottom, axis.top - 30.0);
    return axis;
}

struct TimeAxis {
    double seconds;  // the whole width

    double x(double at) const { return kLeft + at / seconds * (kRight - kLeft); }
};

// Seconds between ticks: the first of these that gives at most ten.
double TickSpacing(double seconds)
{
    constexpr std::array<double, 16> kSpacings = {1,   2,   5,    10,   15,   30,   60,   120,
                                                  300, 600, 900,  1800, 3600, 7200, 10800, 21600};
    for (const double spacing : kSpacings) {
        if (seconds / spacing <= 10.0) {
            return spacing;
        }
    }
    return std::ceil(seconds / 10.0 / 21600.0) * 21600.0;
}

double StepEnd(const FileReport& file, std::size_t step)
{
    return static_cast<double>(step + 1) * file.stepSeconds;
}

void LevelGrid(std::string& svg, const LevelAxis& axis)
{
    const double spacing = axis.top - axis.bottom > 40.0 ? 10.0 : 5.0;
    for (double level = std::ceil(axis.bottom / spacing) * spacing; level <= axis.top; level += spacing) {
        const std::string y = Number(axis.y(level));
        svg += "<line class=\"level-tick\" data-lufs=\"" + Number(level) + "\" x1=\"" + Number(kLeft) +
               "\" x2=\"" + Number(kRight) + "\" y1=\"" + y + "\" y2=\"" + y + "\"/>";
        svg += "<text class=\"level-label\" x=\"" + Number(kLeft - 6.0) + "\" y=\"" + y +
               "\" dy=\"0.35em\" text-anchor=\"end\">" + Level(level) + "</text>";
    }
    svg += "<text class=\"axis-title\" x=\"14\" y=\"" + Number((kTop + kBottom) / 2.0) +
           "\" transform=\"rotate(-90 14 " + Number((kTop + kBottom) / 2.0) +
           ")\" text-anchor=\"middle\">LUFS</text>";
}

void TimeGrid(std::string& svg, const TimeAxis& axis)
{
    const double spacing = TickSpacing(axis.seconds);
    const bool hours = axis.seconds >= 3600.0;
    for (double at = 0.0; at <= axis.seconds + 1e-9; at += spacing) {
        const std::string x = Number(axis.x(at));
        svg += "<line class=\"time-tick\" x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + Number(kTop) +
               "\" y2=\"" + Number(kBottom + 4.0) + "\"/>";
        svg += "<text class=\"time-label\" x=\"" + x + "\" y=\"" + Number(kBottom + 18.0) +
               "\" text-anchor=\"middle\">" + TickLabel(at, hours) + "</text>";
    }
}

void Band(std::string& svg, const char* cssClass, const LevelAxis& axis, double high, double low,
          const std::string& title)
{
    const double top = axis.y(high);
    svg += std::string("<rect class=\"") + cssClass + "\" x=\"" + Number(kLeft) + "\" y=\"" +
           Number(top) + "\" width=\"" + Number(kRight - kLeft) + "\" height=\"" +
           Number(axis.y(low) - top) + "\"><title>" + title + "</title></rect>";
}

void Curve(std::string& svg, const char* cssClass, const FileReport& file,
           double LoudnessStep::*member, const TimeAxis& time, const LevelAxis& level)
{
    std::string points;
    for (const CurvePoint& point : Envelope(file.steps, member, kMaxCurvePoints)) {
        if (!points.empty()) {
            points += ' ';
        }
        points += Number(time.x(StepEnd(file, point.step))) + "," + Number(level.y(point.value));
    }
    svg += std::string("<polyline class=\"") + cssClass + "\" points=\"" + points + "\"/>";
}

// A mark along the top for every over; overs closer than a pixel share one,
// so that a long programme with many keeps a small page.
void PeakMarks(std::string& svg, const std::vector<Over>& overs, const Target& target, const TimeAxis& time)
{
    constexpr double kMinWidth = 1.5;
    svg += "<g class=\"peak-marks\">";
    for (std::size_t first = 0; first < overs.size();) {
        std::size_t last = first;
        double peak = overs[first].peak;
        while (last + 1 < overs.size() && time.x(overs[last + 1].start) - time.x(overs[last].end) < 1.0) {
            peak = std::max(peak, overs[++last].peak);
        }
        const double x = time.x(overs[first].start);
        const double width = std::max(time.x(overs[last].end) - x, kMinWidth);
        svg += "<rect x=\"" + Number(x) + "\" y=\"" + Number(kTop) + "\" width=\"" + Number(width) +
               "\" height=\"" + Number(kMarkHeight) + "\"><title>true peak " + Level(peak, true) +
               " dBTP, above " + Level(target.maxTruePeak, true) + " dBTP, " + Clock(overs[first].start) +
               "\u2013" + Clock(overs[last].end) + "</title></rect>";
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

}  // namespace

std::string TimelineSvg(const FileReport& file, const Verdict& verdict, const Target& target)
{
    return TimelineSvg(file, verdict, target, {});
}

std::string TimelineSvg(const FileReport& file, const Verdict& verdict, const Target& target,
                        const std::vector<Join>& joins)
{
    const LevelAxis level = MakeLevelAxis(file, target);
    const TimeAxis time{std::max({file.format.durationSeconds,
                                  static_cast<double>(file.steps.size()) * file.stepSeconds, kStepSeconds})};

    std::string svg = "<svg class=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      Number(kWidth) + " " + Number(kHeight) + "\" role=\"img\">";
    svg += "<rect class=\"plot\" x=\"" + Number(kLeft) + "\" y=\"" + Number(kTop) + "\" width=\"" +
           Number(kRight - kLeft) + "\" height=\"" + Number(kBottom - kTop) + "\"/>";
    LevelGrid(svg, level);
    TimeGrid(svg, time);
    if (std::isfinite(file.rangeLow) && std::isfinite(file.rangeHigh) && file.rangeHigh > file.rangeLow) {
        Band(svg, "range-band", level, file.rangeHigh, file.rangeLow,
             "loudness range " + Level(file.rangeLow) + " to " + Level(file.rangeHigh) + " LUFS");
    }
    Band(svg, "target-band", level, target.integrated + target.tolerance,
         target.integrated - target.tolerance,
         "target " + Level(target.integrated) + " LUFS ±" + Level(target.tolerance) + " LU");
    Curve(svg, "momentary", file, &LoudnessStep::momentary, time, level);
    Curve(svg, "short-term", file, &LoudnessStep::shortTerm, time, level);
    if (std::isfinite(file.integrated)) {
        const std::string y = Number(level.y(file.integrated));
        svg += "<line class=\"integrated\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kRight) +
               "\" y1=\"" + y + "\" y2=\"" + y + "\"><title>integrated " + Level(file.integrated) +
               " LUFS</title></line>";
    }
    PeakMarks(svg, verdict.overs, target, time);
    JoinMarks(svg, joins, time);
    svg += "</svg>";
    return svg;
}
