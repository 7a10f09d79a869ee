// A set's figures from its files' measurements.
#pragma once

#include "model/SetReport.h"

#include <vector>

// Fills set->programme, the counts and where each member starts from the
// measured files among its members (files as measured, in argument order)
// played one after another: the steps, integrated loudness, range and
// maximum momentary and short-term loudness of their series joined, and
// the largest of their true peaks, rounded as quorl's row is. Returns false
// when there is no memory for the work.
bool MeasureSet(const std::vector<FileReport>& files, SetReport* set);
