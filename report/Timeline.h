// The timeline of one measured file, as an inline SVG element: time on x,
// LUFS on y; the momentary and short-term loudness every 100 ms, the
// integrated loudness as a line, the target and its tolerance as a band, the
// loudness range as a shaded band, and marks where the true peak is above
// the target's maximum.
#pragma once

#include "FileReport.h"
#include "Target.h"
#include "Verdict.h"

#include <cstddef>
#include <string>
#include <vector>

// Each curve is drawn with at most this many points.
inline constexpr std::size_t kMaxCurvePoints = 2000;

std::string TimelineSvg(const FileReport& file, const Verdict& verdict, const Target& target);

// A join between two files of a set: where the next one starts, and its name.
struct Join {
    double seconds;
    std::string name;
};

// The same for a set's files drawn one after another, each join marked.
std::string TimelineSvg(const FileReport& file, const Verdict& verdict, const Target& target,
                        const std::vector<Join>& joins);
