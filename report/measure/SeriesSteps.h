// A programme's loudness every 100 ms as the report keeps it, from the
// engine's series.
#pragma once

#include "engine/LoudnessSeries.h"
#include "model/FileReport.h"

// Sets the steps of programme (the momentary and short-term loudness ending
// at each) and their energies from series, and the maximum momentary and
// short-term loudness with where their windows first end, a step lasting
// programme->stepSeconds.
void TakeSteps(const LoudnessSeries& series, FileReport* programme);
