// What a report says of the run that made it, besides its files.
#pragma once

#include <cstdint>
#include <string>

struct RunInfo {
    std::string version;          // quorl-report's
    std::int64_t analysedAt = 0;  // when the run began, in seconds since 1970-01-01 UTC
    std::string title;            // the user's title for the report (--title); may be empty
};
