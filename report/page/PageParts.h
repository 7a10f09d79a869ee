// The pieces of the page that a file's section and a set's share, so that a
// set reads as a file does: the head with its verdict, the criteria one a
// line with their marks, the chart with its legend, the figures and the
// table of overs.
#pragma once

#include "model/FileReport.h"
#include "model/Target.h"
#include "page/OverRuns.h"
#include "page/Timeline.h"
#include "verdict/Judge.h"

#include <cstddef>
#include <string>

// The outcome's name as a class: "pass", "fail", "not-measured".
std::string OutcomeClass(Outcome outcome);

// Opens a section of kind ("file" or "set") with its head: "File 2 of 6",
// name (as HTML), under it what the caller gives (as HTML), then the outcome
// in words, with why where it was not measured. The head is left open for
// the criteria and the chart, which print on the same page as it; the
// caller closes it.
void SectionHead(std::string& html, const char* kind, const std::string& id, std::size_t index,
                 std::size_t count, const std::string& name, const std::string& under,
                 const Verdict& verdict);

// Each criterion on its own line with its mark, the failing first.
void Criteria(std::string& html, const Verdict& verdict);

// The timeline and its legend; joins says whether it marks where each file
// of a set starts, points how many points each curve's line was drawn with
// at most.
void Chart(std::string& html, const std::string& svg, const FileReport& file, const Target& target,
           bool joins, std::size_t points = kMaxCurvePoints);

// The figures of a file or a set as a list of terms (the page's <dl
// class="figures">), their times in the file's own (FileTimes.h); peakWhere
// (as HTML) follows the time of the maximum true peak, and more (terms as
// HTML) the rest.
void FigureList(std::string& html, const FileReport& file, const Target& target, const std::string& peakWhere,
                const std::string& more);

// One term of such a list.
std::string Term(const std::string& term, const std::string& value);

// Every over of the verdict, grouped into runs where there are many
// (OverRuns.h), with their count, so that paper keeps them, at their times
// in file (its start and timecode); nothing without overs. oneARow is the
// most listed one a row (kOversOneARow on a page of few files).
void OversTable(std::string& html, const Verdict& verdict, const Target& target, const FileReport& file,
                std::size_t oneARow = kOversOneARow);
