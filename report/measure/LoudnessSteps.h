// A file's loudness every 100 ms, read from the energies of its steps, with
// its loudest momentary and short-term level: the one way they are read,
// from a measurement as it is made and from a store.
#pragma once

#include "model/FileReport.h"

// Fills file's steps (the momentary and short-term loudness ending at each),
// and its maximum momentary and short-term loudness with the end of the
// first step that has each, from file->energies and file->stepSeconds.
void ReadSteps(FileReport* file);
