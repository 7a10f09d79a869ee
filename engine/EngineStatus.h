// The engine's own status, beside the platform's (AudioStatus.h): a small
// positive number, which no four-character code is.
#pragma once

#include "base/AudioStatus.h"

// The status of a measurement that failed where no platform call failed: the
// meter refused a channel role or frames, or failed a query, or memory ran
// out. (A format that cannot be measured has statuses of its own.)
inline constexpr AudioStatus kEngineErr_MeterOrMemory = 1;
