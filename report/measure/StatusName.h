// A measurement's status as a stable name a script can rely on.
#pragma once

#include "base/AudioFormat.h"
#include "model/Unmeasured.h"

// "ok" for 0; "no_such_file", "damaged_data", ... for the statuses the file
// service and the meter name; "failed" for any other (a library's own code).
const char* StatusName(AudioStatus status);

// The kind of failure status is, for the report's words; None for 0.
Unmeasured UnmeasuredFor(AudioStatus status);
