// quorl-report: measures audio files as quorl does and writes a report that
// a person can look at, with a verdict for each file against a delivery
// target.

#include "base/OutOfMemory.h"
#include "command/Interrupts.h"
#include "command/Options.h"
#include "command/OutputFile.h"
#include "command/ProgressBar.h"
#include "data/CsvTable.h"
#include "data/JsonDocument.h"
#include "measure/MeasureFile.h"
#include "measure/Scheduler.h"
#include "measure/SetMeasurement.h"
#include "model/AlbumSets.h"
#include "model/RunInfo.h"
#include "model/Target.h"
#include "page/HtmlPage.h"
#include "verdict/AuditTags.h"
#include "verdict/Judge.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <optional>
#include <thread>

namespace {

// The exit status of a run whose outputs are written: 3 when a file or set
// could not be measured, whatever else is found, as an error outranks a
// finding; otherwise 1 when one fails its target, and 0 when all pass.
int RunStatus(const ReportContents& report)
{
    const auto any = [&report](Outcome outcome) {
        const auto is = [outcome](const Verdict& verdict) { return verdict.outcome == outcome; };
        return std::any_of(report.verdicts.begin(), report.verdicts.end(), is) ||
               std::any_of(report.setVerdicts.begin(), report.setVerdicts.end(), is);
    };
    if (any(Outcome::NotMeasured)) {
        return 3;
    }
    return any(Outcome::Fail) ? 1 : 0;
}

// The run: the options, the files measured, the outputs written.
int Report(int argc, char* argv[])
{
    Options options;
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxJobs);
    if (const int status = ParseOptions(argc, argv, cores, QUORL_VERSION, &options, std::cout, std::cerr);
        status >= 0) {
        return status;
    }

    for (const std::string& path : {options.output, options.json, options.csv}) {
        if (!path.empty() && IsOneOf(path, options.files)) {
            std::cerr << "quorl-report: cannot write " << path << ": it is one of the files to measure\n";
            return 2;
        }
    }

    RemoveTemporariesOnInterrupt();
    RemoveTemporariesOnTerminate();
    OutputFile html;
    OutputFile json;
    OutputFile csv;
    std::string error;
    if (!html.open(options.output, &error) || (!options.json.empty() && !json.open(options.json, &error)) ||
        (!options.csv.empty() && !csv.open(options.csv, &error))) {
        std::cerr << "quorl-report: " << error << "\n";
        return 2;
    }

    ReportContents report;
    report.target = options.target;
    report.run = {
        QUORL_VERSION,
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count(),
        options.title};
    // A row for each file, or for each programme of each file.
    std::vector<MeasureRequest> rows;
    std::vector<std::string> rowPaths;
    std::vector<std::string> rowNames;
    for (const std::string& path : options.files) {
        if (options.programmes.empty()) {
            rows.push_back({path, nullptr, options.range, options.dualMono});
        }
        for (const ProgrammeRequest& programme : options.programmes) {
            rows.push_back({path, &programme, options.range, options.dualMono});
        }
    }
    for (const MeasureRequest& row : rows) {
        rowPaths.push_back(row.path);
        rowNames.push_back(row.programme ? row.path + " \u00b7 " + row.programme->label : row.path);
    }
    const ProgressBar bar(rowNames);
    report.files = MeasureRows(
        rows.size(), options.jobs,
        [&rows](std::size_t row, const ProgressSink& progress) { return MeasureFile(rows[row], progress); },
        [&bar](const ProgressBoard::Snapshot& snapshot) { bar.draw(snapshot); });
    bar.erase();

    report.verdicts.reserve(report.files.size());
    for (const FileReport& file : report.files) {
        report.verdicts.push_back(Judge(file, options.target));
    }
    report.sets = SetsByProgramme(options.sets == SetGrouping::ByAlbum ? GroupSetsByAlbum(report.files)
                                                                       : GroupSets(rowPaths, options.sets),
                                  report.files);
    for (SetReport& set : report.sets) {
        if (!MeasureSet(report.files, &set)) {
            std::cerr << "quorl-report: no memory to measure the set " << set.name << "\n";
            return 2;
        }
        report.setVerdicts.push_back(JudgeSet(set, report.files, options.target));
    }
    report.tagAudits = AuditFileTags(report.files, report.sets);
    if (!html.commit(RenderHtml(report), &error) ||
        (!options.json.empty() && !json.commit(RenderJson(report, options.series), &error)) ||
        (!options.csv.empty() && !csv.commit(RenderCsv(report, options.csvDecimalComma), &error))) {
        std::cerr << "quorl-report: " << error << "\n";
        return 2;
    }
    return RunStatus(report);
}

}  // namespace

int main(int argc, char* argv[])
{
    // A closed pipe on the output is a write error to report, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Where memory runs out for more than a file's row, the run ends: the
    // outputs not yet in place are removed on the way out.
    const std::optional<int> status =
        OutOfMemoryAs<std::optional<int>>(std::nullopt, [&] { return Report(argc, argv); });
    if (!status) {
        std::cerr << "quorl-report: out of memory\n";
        return 2;
    }
    return *status;
}
