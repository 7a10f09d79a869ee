// Reports of files that were never measured: results put together by hand,
// to test the report's writers on figures known in advance.
#pragma once

#include "model/FileReport.h"
#include "model/ReportContents.h"
#include "model/SetReport.h"
#include "model/Target.h"
#include "support/FileList.h"

#include <cstddef>
#include <string>
#include <vector>

namespace synthetic {

// A measured file of steps 100 ms steps whose loudness rises and falls
// around level (LUFS) by swing LU, with the true peak of every step at
// peak dBTP but for a burst of louder steps (burstPeak) from burstStep on.
// Its maxima, range and the time of its highest peak follow from its steps.
FileReport Programme(const std::string& path, std::size_t steps, double level, double swing, double peak,
                     std::size_t burstStep, double burstPeak);

// A file that could not be measured, with the status given.
FileReport Unmeasurable(const std::string& path, AudioStatus status);

// Where the reports put together come from.
inline const RunInfo kRun{"test", 1'782'000'000, "", {}, {}};

// A report of files kept in memory and judged against target, as a run puts
// one together for the writers; sets are the caller's to add (addSets).
class Report {
public:
    Report(std::vector<FileReport> files, const Target& target, const RunInfo& run);
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    ReportContents& contents() { return contents_; }
    // The files at paths grouped as grouping has it, each set measured and
    // judged against the report's target, as a run adds them; false where a
    // set cannot be measured.
    bool addSets(const std::vector<std::string>& paths, SetGrouping grouping);
    const FileList& files() const { return files_; }

private:
    FileList files_;
    ReportContents contents_;
};

}  // namespace synthetic
