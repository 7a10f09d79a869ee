// A file's figures judged against a target, criterion by criterion, and the
// stretches where its true peak is above the target's maximum.
#pragma once

#include "FileReport.h"
#include "Target.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum class Outcome { Pass, Fail, NotMeasured };

// One thing the target asks of a file, and what the file gives.
struct Criterion {
    std::string name;   // stable, for scripts: "integrated_loudness", "true_peak",
                        // "loudness_range", "max_short_term"
    std::string label;  // for readers: "Integrated loudness", ...
    bool pass = false;
    double value = 0.0;            // the figure judged, as printed (in tenths); -inf where there is none
    std::optional<double> lowest;  // the lowest value that passes, where there is one
    double highest = 0.0;          // the highest value that passes
    std::string unit;              // "LUFS" (or the target's "LKFS"), "LU", "dBTP"
    std::string words;  // the finding, figure first: "−22.7 LUFS: 0.3 LU above the target, within ±0.5 LU"
};

// A stretch of steps in a row whose true peak is above the maximum.
struct Over {
    double start;  // seconds into the programme
    double end;    // the end of its last step; the programme's end for a last step cut short
    double peak;   // dBTP, the highest of its steps
};

struct Verdict {
    Outcome outcome = Outcome::NotMeasured;
    std::string note;                 // why the file was not measured; empty when it was
    std::vector<Criterion> criteria;  // the failing first; within each, in the order of the names above
    std::vector<Over> overs;          // in time order
};

// Judges the figures as quorl prints them, edges included: the integrated
// loudness within the tolerance of the target (a file too short or silent
// has none, and fails); the true peak at most the maximum; where the target
// sets them, the loudness range and the maximum short-term loudness at most
// theirs. A file passes when every criterion does.
Verdict Judge(const FileReport& file, const Target& target);
// The same with the overs found elsewhere (a set's, from its files').
Verdict Judge(const FileReport& file, const Target& target, std::vector<Over> overs);

// The stretches of steps whose peak (as printed) is above maxTruePeak, the
// file's last step cut short included.
std::vector<Over> Overs(const FileReport& file, double maxTruePeak);

// True when a figure as printed (in tenths) is above limit.
bool AboveLimit(double value, double limit);

// The verdict in lines of words: why the file was not measured, or each
// criterion's label and words ("true peak +0.4 dBTP at 00:40.0: above
// −1.0 dBTP, 1 over"), the failing first.
std::vector<std::string> Reasons(const Verdict& verdict);

struct OutcomeCounts {
    std::size_t pass = 0;
    std::size_t fail = 0;
    std::size_t notMeasured = 0;
};
OutcomeCounts CountOutcomes(const std::vector<Verdict>& verdicts);

// "pass", "fail" or "not measured".
const char* OutcomeName(Outcome outcome);
