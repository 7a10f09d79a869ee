// The results table on standard output.
#pragma once

#include <string>

// The column titles.
void PrintHeader();

// One file's row: its name padded to 40 bytes, then the three figures signed
// with one decimal. NaN shows as an unsigned nan in the column's width.
void PrintRow(const std::string& name, double il, double lra, float maxTP);
