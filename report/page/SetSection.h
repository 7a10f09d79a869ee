// The page's part for sets: a section for each, laid out as a file's, with
// its figures, its verdict criterion by criterion, its files (those left out
// said so) and its timeline, the files one after another on one axis with
// the joins marked.
#pragma once

#include "model/ReportContents.h"

#include <cstddef>
#include <string>

// The id of the section of the set at index.
std::string SetAnchor(std::size_t index);

// The sections of every set, in order; nothing without sets. fileAnchor
// gives the id of a file's own section on the page.
std::string SetSections(const ReportContents& report, std::string (*fileAnchor)(std::size_t file));
