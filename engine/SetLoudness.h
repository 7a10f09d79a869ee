// The loudness of programmes played one after another, as one programme:
// their 100 ms energies laid end to end, each programme's last part of a
// step included, so that the blocks across each join mix the end of one
// programme with the start of the next, as they do in a file made by
// joining them.
#pragma once

#include "engine/LoudnessRange.h"
#include "engine/LoudnessSeries.h"

#include <cstddef>

// Lays count programmes end to end, in steps: each whole step and each tail
// takes its length from where the one before it ends, and each step of the
// joined series has the mean energy of what falls within it, every part
// taken as even within its own step. What is left after the last whole step
// is the joined series' tail. Programmes that fall on whole steps give their
// steps as they are: a programme alone is its own series. Returns false,
// the series then incomplete, when there is no memory for it.
bool JoinSeries(const StepEnergies* programmes, std::size_t count, LoudnessSeries* out);

struct SetLoudness {
    LoudnessSeries series;  // the programmes joined
    double integrated;      // LUFS; -inf when no block passes the gates
    LoudnessRange range;
};

// The series of count programmes joined, its integrated loudness (400 ms
// blocks, as a file's) and its range (3 s blocks, as MeasureRange reads a
// file's). Returns false when there is no memory for the work.
bool MeasureSetLoudness(const StepEnergies* programmes, std::size_t count, SetLoudness* out);
