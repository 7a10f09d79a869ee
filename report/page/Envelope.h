// A long series reduced for drawing, without losing its peaks.
#pragma once

#include "model/FileReport.h"

#include <cstddef>
#include <vector>

// A run of steps in a row, [first, end), and the lowest, the highest and the
// mean level (the level of their mean energy) of a series over them.
struct EnvelopeRun {
    std::size_t first;
    std::size_t end;
    double low;
    double high;
    double mean;
};

// The series' member values in runs runs of near equal length (at most one
// step each when the series has no more steps than runs).
std::vector<EnvelopeRun> Envelope(const std::vector<LoudnessStep>& steps, double LoudnessStep::*member,
                                  std::size_t runs);
