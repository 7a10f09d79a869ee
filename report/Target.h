// The delivery target a file is judged against, and the verdict.
#pragma once

#include "FileReport.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct Target {
    std::string name;       // "ebu", "atsc" or "custom"
    std::string source;     // the document a preset comes from; empty for a custom target
    double integrated;      // LUFS
    double tolerance;       // LU either side
    double maxTruePeak;     // dBTP, the highest permitted
};

// EBU R 128: -23.0 LUFS +-0.5 LU, at most -1.0 dBTP.
Target EbuTarget();
// ATSC A/85: -24.0 LKFS +-2.0 LU, at most -2.0 dBTP.
Target AtscTarget();

// The target that --target names ("ebu", "atsc" or a level in LUFS), with
// the tolerance and the maximum true peak given, where given, taking the
// place of the preset's. A custom target's defaults are 1.0 LU and
// -1.0 dBTP. Returns nothing for a name that is none of these.
std::optional<Target> MakeTarget(const std::string& name, std::optional<double> tolerance,
                                 std::optional<double> maxTruePeak);

// "EBU R 128: -23.0 LUFS ±0.5 LU, true peak at most -1.0 dBTP", with true minus signs.
std::string DescribeTarget(const Target& target);

enum class Outcome { Pass, Fail, NotMeasured };

struct Verdict {
    Outcome outcome;
    std::vector<std::string> reasons;  // in words, one per finding
};

// Judges the figures as quorl prints them: the integrated loudness passes
// within the tolerance of the target, edges included; the true peak passes
// up to the maximum, included.
Verdict Judge(const FileReport& file, const Target& target);

struct OutcomeCounts {
    std::size_t pass = 0;
    std::size_t fail = 0;
    std::size_t notMeasured = 0;
};
OutcomeCounts CountOutcomes(const std::vector<Verdict>& verdicts);

// True when a true peak as printed (in tenths) is above the target's maximum.
bool PeakAbove(double truePeak, const Target& target);

// "pass", "fail" or "not measured".
const char* OutcomeName(Outcome outcome);

// Why a file could not be measured, in plain words.
std::string UnmeasuredReason(const FileReport& file);
