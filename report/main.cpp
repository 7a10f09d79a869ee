// quorl-report: measures audio files as quorl does and writes a report that
// a person can look at, with a verdict for each file against a delivery
// target.

#include "base/OutOfMemory.h"
#include "command/FiguresFingerprint.h"
#include "command/FileWalk.h"
#include "command/Interrupts.h"
#include "command/Options.h"
#include "command/OutputFile.h"
#include "command/ProgressBar.h"
#include "data/CsvTable.h"
#include "data/JsonDocument.h"
#include "measure/MergeStores.h"
#include "measure/SetMeasurement.h"
#include "measure/ShelveFiles.h"
#include "measure/StoredFiles.h"
#include "model/AlbumSets.h"
#include "model/RunInfo.h"
#include "model/Target.h"
#include "page/HtmlPage.h"
#include "store/MeasurementStore.h"
#include "verdict/Judge.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

namespace {

// The exit status of a run whose outputs are written: 3 when a file or set
// could not be measured, whatever else is found, as an error outranks a
// finding; otherwise 1 when one fails its target, or when there was no file
// to report on (a report of no file passes nothing, as its banner says), and
// 0 when all pass.
int RunStatus(const ReportContents& report)
{
    const auto any = [&report](Outcome outcome) {
        return std::find(report.outcomes.begin(), report.outcomes.end(), outcome) != report.outcomes.end() ||
               std::any_of(report.setVerdicts.begin(), report.setVerdicts.end(),
                           [outcome](const Verdict& verdict) { return verdict.outcome == outcome; });
    };
    if (any(Outcome::NotMeasured)) {
        return 3;
    }
    return any(Outcome::Fail) || report.outcomes.empty() ? 1 : 0;
}

int Refuse(const std::string& message)
{
    std::cerr << "quorl-report: " << message << "\n";
    return 2;
}

// The paths the user names: the arguments, then those of the list.
bool NamedPaths(const Options& options, std::vector<std::string>* paths, std::string* error)
{
    *paths = options.files;
    if (options.filesFrom.empty()) {
        return true;
    }
    std::ifstream file;
    if (options.filesFrom != "-") {
        file.open(options.filesFrom, std::ios::binary);
        if (!file) {
            *error = "--files-from: cannot read " + options.filesFrom;
            return false;
        }
    }
    std::istream& list = options.filesFrom == "-" ? std::cin : file;
    std::vector<std::string> listed = ReadPathList(list, options.nulSeparated);
    if (list.bad()) {
        *error = "--files-from: cannot read " + options.filesFrom;
        return false;
    }
    paths->insert(paths->end(), std::make_move_iterator(listed.begin()),
                  std::make_move_iterator(listed.end()));
    return true;
}

// What grouping by album reads of a file: its path, whether it was
// measured, and its tags.
FileReport AlbumOf(FileReport&& file)
{
    FileReport album;
    album.path = std::move(file.path);
    album.unmeasured = file.unmeasured;
    album.status = file.status;
    album.tags = std::move(file.tags);
    return album;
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
    const bool fromStores = !options.merge.empty();
    std::string error;

    ReportContents report;
    report.target = options.target;
    report.timelines = options.timelines;
    report.run.version = QUORL_VERSION;
    report.run.analysedAt =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    report.run.title = options.title;

    // What to report on: files named, the files of folders (walked on disk
    // for a run that measures, taken as written for a report from stores).
    std::vector<std::string> named;
    if (!NamedPaths(options, &named, &error)) {
        return Refuse(error);
    }
    std::vector<InputFile> inputs;
    for (const std::string& path : named) {
        if (fromStores) {
            inputs.push_back({path, true, 0});
        } else {
            AddPath(path, &inputs, &report.run.skipped);
        }
    }
    LeaveOutOwnFiles({options.output, options.json, options.csv, options.store}, &inputs);
    std::vector<std::string> paths;
    for (const InputFile& input : inputs) {
        if (input.named) {
            paths.push_back(input.path);
        }
    }
    if (!options.store.empty()) {
        paths.push_back(options.store);
    }
    for (const std::string& path : {options.output, options.json, options.csv}) {
        if (!path.empty() && (IsOneOf(path, paths) || path == options.store)) {
            return Refuse("cannot write " + path + ": it is one of the files to measure" +
                          (options.store.empty() ? "" : " or the store"));
        }
    }
    paths.clear();
    paths.shrink_to_fit();

    RemoveTemporariesOnInterrupt();
    RemoveTemporariesOnTerminate();
    OutputFile html;
    OutputFile json;
    OutputFile csv;
    if (!html.open(options.output, &error) || (!options.json.empty() && !json.open(options.json, &error)) ||
        (!options.csv.empty() && !csv.open(options.csv, &error))) {
        return Refuse(error);
    }

    // Where the files are kept while the report is written: the stores.
    std::vector<std::unique_ptr<MeasurementStore>> opened;
    std::vector<MeasurementStore*> stores;
    std::vector<Shelved> shelved;
    std::vector<std::string> reported;    // each row's path
    std::vector<std::string> programmes;  // and its programme's label
    // The rows made of each file: the whole file, or each programme.
    std::vector<RowRequest> rows;
    for (const ProgrammeRequest& programme : options.programmes) {
        rows.push_back({&programme, ProgrammeKey(&programme)});
    }
    if (rows.empty()) {
        rows.push_back({});
    }
    if (fromStores) {
        for (const std::string& path : options.merge) {
            opened.push_back(MeasurementStore::Open(path, MeasurementStore::Access::Read, &error));
            if (!opened.back()) {
                return Refuse(error);
            }
            stores.push_back(opened.back().get());
        }
        MergedFiles merged;
        if (!MergeStores(stores, FiguresFingerprint(options), rows, inputs, &merged, &report.run.skipped,
                         &error)) {
            return Refuse(error);
        }
        shelved = std::move(merged.files);
        reported = std::move(merged.paths);
        programmes = std::move(merged.programmes);
        report.run.store.merged = options.merge;
        report.run.store.reused = shelved.size();
    } else {
        Shelving shelving;
        opened.push_back(MeasurementStore::Open("", MeasurementStore::Access::Temporary, &error));
        if (!opened.back()) {
            return Refuse(error);
        }
        shelving.temporary = opened.back().get();
        if (!options.store.empty()) {
            opened.push_back(MeasurementStore::Open(options.store, MeasurementStore::Access::Write, &error));
            if (!opened.back()) {
                return Refuse(error);
            }
            shelving.store = opened.back().get();
        }
        shelving.rows = rows;
        shelving.range = options.range;
        shelving.options = FiguresFingerprint(options);
        shelving.version = QUORL_VERSION;
        shelving.rescan = options.rescan;
        shelving.dualMono = options.dualMono;
        shelving.jobs = options.jobs;
        shelving.now = report.run.analysedAt;
        const ProgressBar bar(RowNames(inputs, shelving));
        ShelvedRun run;
        const bool done = ShelveFiles(
            std::move(inputs), shelving,
            [&bar](const ProgressBoard::Snapshot& snapshot) { bar.draw(snapshot); }, &run, &error);
        bar.erase();
        if (!done) {
            return Refuse(error);
        }
        stores = StoresOf(shelving);
        shelved = std::move(run.files);
        reported = std::move(run.paths);
        programmes = std::move(run.programmes);
        report.run.store.path = options.store;
        report.run.store.measured = run.measured;
        report.run.store.reused = run.reused;
        report.run.skipped.notAudio += run.notAudio;
    }
    inputs.clear();
    inputs.shrink_to_fit();

    const StoredFiles files(stores, std::move(shelved));
    report.files = &files;
    // Each file read once, for its verdict and, to group by album, its tags.
    const bool byAlbum = options.sets == SetGrouping::ByAlbum;
    std::vector<FileReport> albums;
    report.outcomes.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileReport file = files.figures(i);
        report.outcomes.push_back(Judge(file, options.target).outcome);
        if (byAlbum) {
            albums.push_back(AlbumOf(std::move(file)));
        }
    }
    report.sets =
        SetsByProgramme(byAlbum ? GroupSetsByAlbum(albums) : GroupSets(reported, options.sets), programmes);
    albums.clear();
    albums.shrink_to_fit();
    reported.clear();
    reported.shrink_to_fit();
    programmes.clear();
    programmes.shrink_to_fit();
    for (SetReport& set : report.sets) {
        if (!MeasureSet(files, &set)) {
            return Refuse("no memory to measure the set " + set.name);
        }
        report.setVerdicts.push_back(JudgeSet(set, files, options.target));
        // The set's figures are kept, and its series let go: the page draws
        // it from its files again (StoredFiles::setSeries).
        DropSeries(&set.programme);
    }
    WriteHtml(report, html.stream());
    if (!options.json.empty()) {
        WriteJson(report, options.series, json.stream());
    }
    if (!options.csv.empty()) {
        WriteCsv(report, options.csvDecimalComma, csv.stream());
    }
    if (!files.error().empty()) {
        return Refuse(files.error());
    }
    if (!html.commit(&error) || (!options.json.empty() && !json.commit(&error)) ||
        (!options.csv.empty() && !csv.commit(&error))) {
        return Refuse(error);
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
