// The options of a run that change a file's figures, as one canonical text:
// a measurement is taken from a store only where it was made with the same
// text (and by the same version of the tool).
#pragma once

#include "command/Options.h"

#include <string>

// Each option that changes the figures adds itself here, name and value in
// a fixed spelling, in a fixed order ("dual-mono start=10.0 end=95.5"), so
// that the same figures always read the same text: empty with none of them.
// An option that changes only the verdict (a target), the sets or the
// outputs has no place in it.
std::string FiguresFingerprint(const Options& options);
