#include "Options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <optional>

const char kUsage[] =
    "Usage: quorl-report [-o report.html] [--json report.json] [--target ebu|atsc|LUFS] "
    "[--tolerance LU] [--max-tp dBTP] [-j N] FILE...";

namespace {

constexpr char kDescription[] =
    "Measures the loudness of audio files as quorl does and writes a report that a person can\n"
    "look at: one HTML page with a verdict and a timeline for every file.\n"
    "Exit status: 0 when every file was measured and passes its target, 1 when any fails it\n"
    "or could not be measured, 2 for a usage error or an output that cannot be written.";

int UsageError(std::ostream& err, const std::string& message)
{
    err << "quorl-report: " << message << "\n" << kUsage << "\n";
    return 2;
}

}  // namespace

int ParseOptions(int argc, const char* const* argv, unsigned defaultJobs, const std::string& version,
                 Options* options, std::ostream& out, std::ostream& err)
{
    CLI::App app(kDescription, "quorl-report");
    app.set_version_flag("--version", "quorl-report " + version, "Print the version and exit");
    std::string target = "ebu";
    std::optional<double> tolerance;
    std::optional<double> maxTruePeak;
    Options parsed;
    parsed.jobs = defaultJobs;
    app.add_option("-o,--output", parsed.output,
                   "The HTML report, \"-\" for standard output (default report.html)")
        ->type_name("FILE");
    app.add_option("--json", parsed.json, "Also the figures and verdicts as JSON, \"-\" for standard output")
        ->type_name("FILE");
    app.add_option("--target", target,
                   "ebu (EBU R 128: -23.0 LUFS +-0.5 LU, at most -1.0 dBTP; the default), "
                   "atsc (ATSC A/85: -24.0 LKFS +-2.0 LU, at most -2.0 dBTP), or a level in LUFS")
        ->type_name("ebu|atsc|LUFS");
    app.add_option("--tolerance", tolerance, "LU either side of the target (a level's default 1.0)")
        ->type_name("LU");
    app.add_option("--max-tp", maxTruePeak, "The highest true peak that passes (a level's default -1.0)")
        ->type_name("dBTP");
    app.add_option("-j,--jobs", parsed.jobs, "Files measured at once, 1 to 256 (default: the number of cores)")
        ->type_name("N");
    app.add_option("FILE", parsed.files, "Audio files to measure")->type_name("")->required();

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

    if (tolerance && !(*tolerance >= 0.0 && std::isfinite(*tolerance))) {
        return UsageError(err, "--tolerance: give LU, 0 or more");
    }
    if (maxTruePeak && !std::isfinite(*maxTruePeak)) {
        return UsageError(err, "--max-tp: give a level in dBTP");
    }
    if (parsed.jobs == 0 || parsed.jobs > kMaxJobs) {
        return UsageError(err, "--jobs: give 1 to " + std::to_string(kMaxJobs));
    }
    const std::optional<Target> chosen = MakeTarget(target, tolerance, maxTruePeak);
    if (!chosen) {
        return UsageError(err, "--target: " + target + " is not ebu, atsc or a level in LUFS");
    }
    parsed.target = *chosen;
    if (parsed.output == parsed.json) {
        return UsageError(err, "the HTML and the JSON cannot both go to " +
                                   (parsed.output == "-" ? std::string("standard output") : parsed.output));
    }
    *options = std::move(parsed);
    return -1;
}
