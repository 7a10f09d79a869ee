// Judging a file's or a set's figures against a target, criterion by
// criterion, and finding the stretches where its true peak is above the
// target's maximum.
#pragma once

#include "model/FileReport.h"
#include "model/ReportFiles.h"
#include "model/SetReport.h"
#include "model/Target.h"
#include "model/Verdict.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Judges the figures as quorl prints them, edges included: the integrated
// loudness within the tolerance of the target (a file too short or silent
// has none, and fails); the true peak at most the maximum; where the target
// sets them, the loudness range and the maximum short-term loudness at most
// theirs. A file passes when every criterion does.
Verdict Judge(const FileReport& file, const Target& target);

// The verdict on a set's figures as on a file's, its overs those of its
// files on the set's axis; not measured when none of its files was.
Verdict JudgeSet(const SetReport& set, const ReportFiles& files, const Target& target);

// The stretches of steps whose peak (as printed) is above maxTruePeak, the
// file's last step cut short included.
std::vector<Over> Overs(const FileReport& file, double maxTruePeak);

// True when a figure as printed (in tenths) is above limit.
bool AboveLimit(double value, double limit);

// Why the verdict is what it is, in lines of words: why the file was not
// measured, or each failing criterion's label and words ("true peak +0.4
// dBTP at 00:40.0: above −1.0 dBTP, 1 over"); none for a pass.
std::vector<std::string> Reasons(const Verdict& verdict);

// A set's reasons: its verdict's, and then the note of its files left out
// where some were ("1 of 3 files not measured, left out of its figures").
std::vector<std::string> SetReasons(const SetReport& set, const Verdict& verdict);

OutcomeCounts CountOutcomes(const std::vector<Verdict>& verdicts);
OutcomeCounts CountOutcomes(const std::vector<Outcome>& outcomes);

// "pass", "fail" or "not measured".
const char* OutcomeName(Outcome outcome);
