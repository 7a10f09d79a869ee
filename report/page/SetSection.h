// The page's part for sets: a section for each, laid out as a file's, with
// its figures, its verdict criterion by criterion, its files (those left out
// said so) and its timeline, the files one after another on one axis with
// the joins marked.
#pragma once

#include "model/ReportContents.h"
#include "page/TimelineChoice.h"

#include <ostream>

// The sections of every set, in order, each file linked to its own section
// and each timeline as choice decides; nothing without sets. Each set's
// files are read while its section is written.
void WriteSetSections(const ReportContents& report, TimelineChoice& choice, std::ostream& out);
