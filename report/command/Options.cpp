#include "command/Options.h"

#include "command/ProgrammeOption.h"
#include "measure/Layouts.h"
#include "verdict/Presets.h"
#include "verdict/TargetRequest.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

const char kUsage[] = "Usage: quorl-report [-o report.html] [OPTION]... [--] FILE|FOLDER... (see --help)";

namespace {

constexpr char kDescription[] =
    "Measures the loudness of audio files as quorl does and writes a report that a\n"
    "person can look at: one HTML page with a verdict and a timeline for every file.\n"
    "A folder stands for the files under it, in order; those that are not audio\n"
    "(cover art, playlists) are left out. With --store, what was measured is kept,\n"
    "and a later run measures only what is new or changed.\n"
    "Exit status: 0 when every file and set was measured and passes its target, 1\n"
    "when every file was measured and any fails it, 3 when a file could not be\n"
    "measured (whatever fails), 2 for a usage error, an output that cannot be\n"
    "written or a store refused; 1 too when there is no file. After --, every\n"
    "argument is a file, even one that starts with -.";

// Options' descriptions start in this column; each line of the help stays
// within 80.
constexpr std::size_t kHelpColumn = 26;

int UsageError(std::ostream& err, const std::string& message)
{
    err << "quorl-report: " << message << "\n" << kUsage << "\n";
    return 2;
}

std::string TargetHelp()
{
    std::string help = "A preset, in any case (the default ebu):";
    for (const Preset& preset : Presets()) {
        help += "\n" + std::string(preset.name) + ": " + preset.label;
    }
    return help + "\nor a level at or below 0 LUFS (a custom target)";
}

bool Finite(const std::optional<double>& value)
{
    return !value || std::isfinite(*value);
}

}  // namespace

int ParseOptions(int argc, const char* const* argv, unsigned defaultJobs, const std::string& version,
                 Options* options, std::ostream& out, std::ostream& err)
{
    CLI::App app(kDescription, "quorl-report");
    app.get_formatter()->column_width(kHelpColumn);
    app.set_version_flag("--version", "quorl-report " + version, "Print the version and exit");
    TargetRequest request;
    Options parsed;
    parsed.jobs = defaultJobs;
    app.add_option("-o,--output", parsed.output,
                   "The HTML report, - for standard output\n(default report.html)")
        ->type_name("FILE");
    app.add_option("--json", parsed.json, "Also the figures and verdicts as JSON,\n- for standard output")
        ->type_name("FILE");
    app.add_option("--csv", parsed.csv, "Also a row for every file and set as CSV,\n- for standard output")
        ->type_name("FILE");
    app.add_flag("--csv-decimal-comma", parsed.csvDecimalComma,
                 "The CSV with ; between fields and a decimal\ncomma (-23,1), as a spreadsheet set to\nsuch "
                 "a locale reads it");
    app.add_flag("--series", parsed.series, "Put each file's loudness every 100 ms\nin the JSON");
    app.add_flag("--dual-mono", parsed.dualMono,
                 "Count a file of one channel as played on two\nspeakers: +3.01 dB, as the stereo file of "
                 "the\nsame signal on both");
    bool oneSet = false;
    bool setByFolder = false;
    app.add_flag("--set", oneSet, "Also measure all the files as one programme,\nin the order given");
    app.add_flag("--set-by-folder", setByFolder,
                 "Also measure the files of each folder as one\nprogramme, in the order given");
    bool setByAlbum = false;
    app.add_flag(
        "--set-by-album", setByAlbum,
        "Also measure the files of each album their tags\nname as one programme, its discs in one, in\n"
        "disc and track order (a file with no album tag\ngoes with its folder)");
    app.add_option("--target", request.level, TargetHelp())->type_name("NAME|LUFS");
    app.add_option("--tolerance", request.tolerance, "LU either side of the target\n(a level's default 1.0)")
        ->type_name("LU");
    app.add_option("--max-tp", request.maxTruePeak,
                   "The highest true peak that passes\n(a level's default -1.0)")
        ->type_name("dBTP");
    app.add_option("--max-lra", request.maxRange, "The widest loudness range that passes\n(default: none)")
        ->type_name("LU");
    app.add_option("--max-short-term", request.maxShortTerm,
                   "The loudest short-term level that passes\n(default: none, but ebu-s1's -18.0)")
        ->type_name("LUFS");
    app.add_option("--target-name", request.title, "A name for the target, shown with it")->type_name("TEXT");
    app.add_option("--title", parsed.title, "A title for the report, shown at its top")->type_name("TEXT");
    app.add_option("-j,--jobs", parsed.jobs,
                   "Files measured at once, 1 to 256\n(default: the number of cores)")
        ->type_name("N");
    std::vector<std::string> programmes;
    app.add_option("--programme", programmes,
                   "A programme of each file's audio tracks, each\n"
                   "its own row: TRACKS a comma list of tracks\n"
                   "from 1 (1,2), ranges (3-8) or channels of a\n"
                   "track (1:3-8); LAYOUT an FFmpeg layout\n"
                   "(stereo, 5.1, 5.1(side), ...); repeatable")
        ->type_name("LABEL=TRACKS[@LAYOUT]")
        ->expected(1)
        ->allow_extra_args(false)
        ->take_all();
    std::string start;
    std::string end;
    const CLI::Option* startGiven =
        app.add_option("--start", start,
                       "Measure from TIME into each file: seconds,\nMM:SS[.s], HH:MM:SS[.s], or a timecode\n"
                       "HH:MM:SS:FF (;FF drop frame) of the file's own")
            ->type_name("TIME");
    const CLI::Option* endGiven =
        app.add_option("--end", end, "Measure up to TIME into each file")->type_name("TIME");
    std::string timelines;
    app.add_option("--timelines", timelines,
                   "all, failing or none: the files and sets\nwith a timeline (default: all, but failing\n"
                   "on a page of more than 100 files)")
        ->type_name("WHICH");
    app.add_option("--files-from", parsed.filesFrom,
                   "Also the files and folders listed in FILE,\none a line; - for standard input")
        ->type_name("FILE");
    app.add_flag("-0,--null", parsed.nulSeparated,
                 "The list's paths each end with a NUL,\nas find -print0 writes them");
    app.add_option("--store", parsed.store,
                   "Keep the measurements in FILE, an SQLite\ndatabase, and measure only the files\n"
                   "new or changed since")
        ->type_name("FILE");
    app.add_flag("--rescan", parsed.rescan, "With --store, measure every file again");
    std::string fromStore;
    app.add_option("--from-store", fromStore,
                   "Report on what FILE holds (or on the files\nnamed), measuring nothing")
        ->type_name("FILE");
    app.add_option("--merge", parsed.merge,
                   "Report on what the stores hold together\n(the latest of a file where two hold it)")
        ->type_name("STORE")
        ->expected(1, -1);
    app.add_option("FILE", parsed.files, "Audio files and folders to measure")->type_name("");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << "quorl-report " << version << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        return UsageError(err, e.what());
    }

    if (request.tolerance && !(*request.tolerance >= 0.0 && std::isfinite(*request.tolerance))) {
        return UsageError(err, "--tolerance: give LU, 0 or more");
    }
    if (!Finite(request.maxTruePeak)) {
        return UsageError(err, "--max-tp: give a level in dBTP");
    }
    if (request.maxRange && !(*request.maxRange >= 0.0 && std::isfinite(*request.maxRange))) {
        return UsageError(err, "--max-lra: give LU, 0 or more");
    }
    if (!Finite(request.maxShortTerm)) {
        return UsageError(err, "--max-short-term: give a level in LUFS");
    }
    if (parsed.jobs == 0 || parsed.jobs > kMaxJobs) {
        return UsageError(err, "--jobs: give 1 to " + std::to_string(kMaxJobs));
    }
    std::string error;
    for (const std::string& text : programmes) {
        ProgrammeRequest programme;
        if (!ParseProgramme(text, LookUpLayout, &programme, &error)) {
            return UsageError(err, "--programme " + text + ": " + error);
        }
        for (const ProgrammeRequest& other : parsed.programmes) {
            if (other.label == programme.label) {
                return UsageError(err, "--programme: two programmes are labelled " + programme.label);
            }
        }
        parsed.programmes.push_back(std::move(programme));
    }
    const struct {
        const char* name;
        const std::string* text;
        const CLI::Option* given;
    } times[] = {{"--start", &start, startGiven}, {"--end", &end, endGiven}};
    for (const auto& [name, text, given] : times) {
        if (given->count() == 0) {
            continue;
        }
        TimePoint point;
        if (!ParseTime(*text, &point)) {
            return UsageError(err,
                              std::string(name) + " " + *text +
                                  ": give seconds (50.5), MM:SS[.s], HH:MM:SS[.s] or a timecode HH:MM:SS:FF");
        }
        (given == startGiven ? parsed.range.start : parsed.range.end) = point;
    }
    if (parsed.range.start && parsed.range.end && !parsed.range.start->timecode &&
        !parsed.range.end->timecode && !(parsed.range.end->seconds > parsed.range.start->seconds)) {
        return UsageError(err, "--end " + parsed.range.end->text + ": give a time after --start " +
                                   parsed.range.start->text);
    }
    const std::optional<Target> chosen = MakeTarget(request, &error);
    if (!chosen) {
        return UsageError(err, "--target: " + error);
    }
    parsed.target = *chosen;
    if (parsed.csvDecimalComma && parsed.csv.empty()) {
        return UsageError(err, "--csv-decimal-comma: give --csv too");
    }
    if (!timelines.empty()) {
        const std::pair<const char*, Timelines> kTimelines[] = {
            {"all", Timelines::All}, {"failing", Timelines::Failing}, {"none", Timelines::None}};
        const auto* found = std::find_if(std::begin(kTimelines), std::end(kTimelines),
                                         [&](const auto& entry) { return timelines == entry.first; });
        if (found == std::end(kTimelines)) {
            return UsageError(err, "--timelines: give all, failing or none");
        }
        parsed.timelines = found->second;
    }
    if (!fromStore.empty() && !parsed.merge.empty()) {
        return UsageError(err, "--from-store and --merge: give one of them");
    }
    if (!fromStore.empty()) {
        parsed.merge = {fromStore};
    }
    if (!parsed.store.empty() && !parsed.merge.empty()) {
        return UsageError(err, "--store and --merge: a report from stores measures nothing to keep");
    }
    if (parsed.rescan && parsed.store.empty()) {
        return UsageError(err, "--rescan: give --store too");
    }
    if (parsed.nulSeparated && parsed.filesFrom.empty()) {
        return UsageError(err, "-0: give --files-from too");
    }
    if (parsed.files.empty() && parsed.filesFrom.empty() && parsed.merge.empty()) {
        return UsageError(err, "give the files or folders to measure");
    }
    if (oneSet + setByFolder + setByAlbum > 1) {
        return UsageError(err, "--set, --set-by-folder and --set-by-album: give one of them");
    }
    parsed.sets = oneSet        ? SetGrouping::All
                  : setByFolder ? SetGrouping::ByFolder
                  : setByAlbum  ? SetGrouping::ByAlbum
                                : SetGrouping::None;
    const std::pair<const char*, const std::string*> outputs[] = {
        {"the HTML", &parsed.output}, {"the JSON", &parsed.json}, {"the CSV", &parsed.csv}};
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
            const std::string& path = *outputs[i].second;
            if (!path.empty() && path == *outputs[j].second) {
                return UsageError(err, std::string(outputs[i].first) + " and " + outputs[j].first +
                                           " cannot both go to " +
                                           (path == "-" ? std::string("standard output") : path));
            }
        }
    }
    *options = std::move(parsed);
    return -1;
}
