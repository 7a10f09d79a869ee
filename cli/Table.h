// The results table on standard output.
#pragma once

#include <string>

// "Missing arguments" and how to call the tool.
void PrintUsage();

// The column titles.
void PrintHeader();

// One file's row: its name padded to 40 bytes, then the three figures signed
// with one decimal. NaN shows as an unsigned nan in the column's width.
void PrintRow(const std::string& name, double il, double lra, float maxTP);

// The percentage line shown while a file is read: the whole percent, then a
// newline and the sequences that move back over it and erase it, so that the
// next line written takes its place. A percentage with no integer to show
// (not finite, or beyond int) writes nothing.
void PrintProgress(float percent);
