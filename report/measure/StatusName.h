// A measurement's status as a stable name a script can rely on.
#pragma once

#include "base/AudioFormat.h"

// "ok" for 0; "no_such_file", "damaged_data", ... for the statuses the file
// service and the meter name; "failed" for any other (a library's own code).
const char* StatusName(AudioStatus status);
