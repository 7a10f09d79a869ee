// A long series reduced for drawing, without losing its peaks.
#pragma once

#include "FileReport.h"

#include <cstddef>
#include <vector>

struct CurvePoint {
    std::size_t step;  // index into the series
    double value;
};

// Where run number run begins when count steps are split into runs runs of
// near equal length (runs <= count): run r covers [RunBegin(r), RunBegin(r + 1)).
std::size_t RunBegin(std::size_t run, std::size_t count, std::size_t runs);

// The series' member values as at most maxPoints points. A series that fits
// is kept whole; a longer one gives, for each of maxPoints / 2 runs of steps,
// its lowest and its highest value in the order they occur, so that every
// peak and every dip of the series is drawn.
std::vector<CurvePoint> Envelope(const std::vector<LoudnessStep>& steps,
                                 double LoudnessStep::*member, std::size_t maxPoints);
