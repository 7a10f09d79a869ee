// The summary tables at the top of the page: a row of figures and the
// verdict in a few words for each file or set, linked to its section.
#pragma once

#include "model/FileReport.h"
#include "model/Target.h"
#include "model/Verdict.h"

#include <cstddef>
#include <string>

// A figure's cell: the level signed as everywhere on the page, a dash where
// the file or set was not measured.
std::string LevelCell(const FileReport& file, const char* cssClass, const char* label, double value,
                      bool signedLevel);

// The verdict in a few words: the criteria that fail, or why the file or
// set was not measured.
std::string ShortVerdict(const Verdict& verdict);

// Opens a table of rows of figures with the verdict: one for the files, or,
// as cssClass says, one for the sets; first heads the names' column.
void SummaryStart(std::string& html, const char* cssClass, const char* first, const Target& target);

// What a row says beside a name: dual mono, stale gain tags.
std::string RowNotes(const FileReport& figures, bool staleTags);

// A row of it.
void SummaryRow(std::string& html, const std::string& anchor, const std::string& name,
                const FileReport& figures, const Verdict& verdict, bool staleTags = false);
