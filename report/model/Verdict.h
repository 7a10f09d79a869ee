// A file's or a set's figures judged against a target: the outcome, each
// criterion with what the programme gives, and the stretches where its true
// peak is above the target's maximum.
#pragma once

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

struct OutcomeCounts {
    std::size_t pass = 0;
    std::size_t fail = 0;
    std::size_t notMeasured = 0;
};
