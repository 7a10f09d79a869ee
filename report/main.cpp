// quorl-report: measures audio files as quorl does and writes a report that
// a person can look at, with a verdict for each file against a delivery
// target.

#include "HtmlReport.h"
#include "Interrupts.h"
#include "JsonReport.h"
#include "Measurement.h"
#include "Options.h"
#include "OutputFile.h"
#include "ProgressBar.h"
#include "Scheduler.h"
#include "RunInfo.h"
#include "Target.h"
#include "Verdict.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

int main(int argc, char* argv[])
{
    // A closed pipe on the output is a write error to report, not a signal.
    std::signal(SIGPIPE, SIG_IGN);

    Options options;
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxJobs);
    if (const int status = ParseOptions(argc, argv, cores, QUORL_VERSION, &options, std::cout, std::cerr);
        status >= 0) {
        return status;
    }

    for (const std::string& path : {options.output, options.json}) {
        if (!path.empty() && IsOneOf(path, options.files)) {
            std::cerr << "quorl-report: cannot write " << path << ": it is one of the files to measure\n";
            return 2;
        }
    }

    RemoveTemporariesOnInterrupt();
    OutputFile html;
    OutputFile json;
    std::string error;
    if (!html.open(options.output, &error) || (!options.json.empty() && !json.open(options.json, &error))) {
        std::cerr << "quorl-report: " << error << "\n";
        return 2;
    }

    const RunInfo run{QUORL_VERSION,
                      std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count(),
                      options.title};
    const ProgressBar bar(options.files);
    const std::vector<FileReport> files =
        MeasureFiles(options.files, options.jobs, MeasureFile,
                     [&bar](const ProgressBoard::Snapshot& snapshot) { bar.draw(snapshot); });
    bar.erase();

    std::vector<Verdict> verdicts;
    verdicts.reserve(files.size());
    for (const FileReport& file : files) {
        verdicts.push_back(Judge(file, options.target));
    }
    if (!html.commit(RenderHtml(files, verdicts, options.target, run), &error) ||
        (!options.json.empty() &&
         !json.commit(RenderJson(files, verdicts, options.target, run), &error))) {
        std::cerr << "quorl-report: " << error << "\n";
        return 2;
    }
    const bool allPass = std::all_of(verdicts.begin(), verdicts.end(),
                                     [](const Verdict& verdict) { return verdict.outcome == Outcome::Pass; });
    return allPass ? 0 : 1;
}
