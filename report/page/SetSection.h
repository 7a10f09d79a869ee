// The page's part for sets: a section for each, laid out as a file's, with
// its figures, its verdict criterion by criterion, its files (those left out
// said so) and its timeline, the files one after another on one axis with
// the joins marked.
#pragma once

#include "model/ReportContents.h"

#include <string>

// The sections of every set, in order, each file linked to its own section;
// nothing without sets.
std::string SetSections(const ReportContents& report);
