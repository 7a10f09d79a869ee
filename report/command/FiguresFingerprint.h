// The options of a run that change a file's figures, as one canonical text:
// a measurement is taken from a store only where it was made with the same
// text (and by the same version of the tool).
#pragma once

#include "command/Options.h"

#include <string>

// Empty while no option changes the figures. Each option that does adds
// itself here, name and value in a fixed spelling, in a fixed order
// ("start=10.0 end=95.5"), so that the same figures always read the same
// text; an option that changes only the verdict (a target) or the outputs
// has no place in it.
std::string FiguresFingerprint(const Options& options);
