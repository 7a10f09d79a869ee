// quorl-report's command line parsed as main parses it, on a machine of 7
// cores, for the tests of its options.
#pragma once

#include "command/Options.h"

#include <sstream>
#include <string>
#include <vector>

struct Parsed {
    int status;
    Options options;
    std::string out;
    std::string err;
};

// args after the program's name.
inline Parsed Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "quorl-report");
    Parsed parsed;
    std::ostringstream out;
    std::ostringstream err;
    parsed.status =
        ParseOptions(static_cast<int>(args.size()), args.data(), 7, "1.2.3", &parsed.options, out, err);
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}
