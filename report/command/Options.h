// The command line of quorl-report.
#pragma once

#include "model/ProgrammeRequest.h"
#include "model/ReportContents.h"
#include "model/SetReport.h"
#include "model/Target.h"

#include <ostream>
#include <string>
#include <vector>

struct Options {
    std::string output = "report.html";  // "-" for standard output
    std::string json;                    // empty for none
    std::string csv;                     // empty for none
    bool csvDecimalComma = false;        // the CSV in ;-separated fields with decimal commas
    bool series = false;                 // the JSON holds every file's 100 ms series
    bool dualMono = false;               // a file of one channel counts as played on two speakers
    SetGrouping sets = SetGrouping::None;
    Target target;
    std::string title;  // --title; empty for none
    unsigned jobs = 1;
    // The programmes measured in each file (--programme), in the order
    // given; none: each file as a whole.
    std::vector<ProgrammeRequest> programmes;
    RangeRequest range;  // --start, --end
    Timelines timelines = Timelines::Auto;
    std::vector<std::string> files;  // files and folders, as given
    std::string filesFrom;           // a list of more (--files-from); "-" for standard input
    bool nulSeparated = false;       // the list's paths each end with a NUL (-0)
    std::string store;               // where measurements are kept between runs (--store); empty for none
    bool rescan = false;             // measure every file again, whatever the store holds
    // Stores to report from (--from-store, --merge), nothing measured; the
    // files named choose among what they hold.
    std::vector<std::string> merge;
};

// The most files -j measures at once: each holds tens of megabytes of buffers.
inline constexpr unsigned kMaxJobs = 256;

// The one-line synopsis.
extern const char kUsage[];

// Parses the arguments into *options and returns -1 to go on. --help and
// --version are answered on out, and a usage error on err with a one-line
// message and the synopsis; the return value is then the exit status (0 and
// 2). defaultJobs is what -j is when not given. Files and folders may be
// given as arguments, in a list, or both; with stores to report from, they
// may be none (everything the stores hold).
int ParseOptions(int argc, const char* const* argv, unsigned defaultJobs, const std::string& version,
                 Options* options, std::ostream& out, std::ostream& err);
