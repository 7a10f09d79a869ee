// The timeline of one measured file, as an inline SVG element: time on x,
// loudness on y; the momentary and short-term loudness every 100 ms, the
// integrated loudness as a line, the target and its tolerance as a band, the
// loudness range as a shaded band, and a mark along the top for each of the
// verdict's true-peak overs, wherever it falls, the last step cut short
// included.
#pragma once

#include "model/FileReport.h"
#include "model/Target.h"
#include "verdict/Judge.h"

#include <cstddef>
#include <string>
#include <vector>

// Each curve's line has at most this many points. A longer programme's
// curve is drawn in this many runs of steps: the band of each run's lowest
// to highest level, with the line through its mean level on top.
inline constexpr std::size_t kMaxCurvePoints = 2000;
// The same on a library's page, which draws many: a run to about two pixels
// of the plot at the page's widest.
inline constexpr std::size_t kLibraryCurvePoints = 600;

std::string TimelineSvg(const FileReport& file, const Verdict& verdict, const Target& target);

// A join between two files of a set: where the next one starts, and its name.
struct Join {
    double seconds;
    std::string name;
};

// The same for a set's files drawn one after another, each join marked; and
// with at most points points to each curve's line.
std::string TimelineSvg(const FileReport& file, const Verdict& verdict, const Target& target,
                        const std::vector<Join>& joins, std::size_t points = kMaxCurvePoints);
