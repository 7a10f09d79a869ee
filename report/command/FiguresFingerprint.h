// The options of a run that change a file's figures, as one canonical text:
// a measurement is taken from a store only where it was made with the same
// text (and by the same version of the tool).
#pragma once

#include "command/Options.h"
#include "model/ProgrammeRequest.h"

#include <string>

// Each option that changes the figures of every row adds itself here, name
// and value in a fixed spelling, in a fixed order ("dual-mono start=10
// end=01:00:00:00"), so that the same figures always read the same text:
// empty with none of them. An option that changes only the verdict (a
// target), the sets or the outputs has no place in it; a programme, which
// makes rows of its own, has its key (ProgrammeKey).
std::string FiguresFingerprint(const Options& options);

// A programme's row as the store keys it: its label and the channels it
// takes, in a fixed spelling ("dialogue=1:3-4,2@stereo"), so that a
// programme of the same label made of other tracks is measured again. Empty
// for the file as a whole.
std::string ProgrammeKey(const ProgrammeRequest* programme);
