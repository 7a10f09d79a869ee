#include "JsonReport.h"

#include "Escape.h"
#include "PathComponent.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>

namespace {

using nlohmann::json;

// A level: a number with the tenths quorl prints, or "-inf" for silence,
// which JSON has no number for. No level is ever +inf or NaN.
json Level(double value)
{
    if (std::isinf(value)) {
        return "-inf";
    }
    return std::rint(value * 10.0) / 10.0;
}

json Format(const FileFormat& format)
{
    return {{"container", ValidUtf8(format.container)},
            {"codec", ValidUtf8(format.codec)},
            {"sample_rate_hz", format.sampleRate},
            {"channels", format.channels},
            {"layout", ValidUtf8(format.layout)},
            {"duration_seconds", std::rint(format.durationSeconds * 1000.0) / 1000.0}};
}

json File(const FileReport& file, const Verdict& verdict)
{
    json entry = {{"path", ValidUtf8(file.path)},
                  {"name", ValidUtf8(lastPathComponent(file.path))},
                  {"measured", file.measured()},
                  {"verdict", OutcomeName(verdict.outcome)},
                  {"reasons", Reasons(verdict)}};
    if (!file.measured()) {
        entry["status"] = file.status;
        return entry;
    }
    entry["format"] = Format(file.format);
    entry["integrated_lufs"] = Level(file.integrated);
    entry["range_lu"] = Level(file.range);
    entry["max_true_peak_dbtp"] = Level(static_cast<double>(file.maxTruePeak));
    entry["max_true_peak_seconds"] = std::rint(file.maxTruePeakSeconds * 10.0) / 10.0;
    entry["max_momentary_lufs"] = Level(file.maxMomentary);
    entry["max_short_term_lufs"] = Level(file.maxShortTerm);
    entry["range_low_lufs"] = Level(file.rangeLow);
    entry["range_high_lufs"] = Level(file.rangeHigh);
    return entry;
}

}  // namespace

std::string RenderJson(const std::vector<FileReport>& files, const std::vector<Verdict>& verdicts,
                       const Target& target, const RunInfo& run)
{
    json list = json::array();
    for (std::size_t i = 0; i < files.size(); ++i) {
        list.push_back(File(files[i], verdicts[i]));
    }
    const OutcomeCounts counts = CountOutcomes(verdicts);
    json aim = {{"name", target.name},
                    {"integrated_lufs", target.integrated},
                    {"tolerance_lu", target.tolerance},
                    {"max_true_peak_dbtp", target.maxTruePeak}};
    if (!target.source.empty()) {
        aim["source"] = target.source;
    }
    const json report = {{"tool", "quorl-report"},
                         {"version", run.version},
                         {"target", aim},
                         {"counts", {{"pass", counts.pass}, {"fail", counts.fail}, {"not_measured", counts.notMeasured}}},
                         {"files", list}};
    return report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
