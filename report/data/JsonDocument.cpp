#include "data/JsonDocument.h"

#include "base/PathComponent.h"
#include "data/Figures.h"
#include "text/Utf8.h"
#include "text/Words.h"
#include "verdict/Judge.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <optional>

namespace {

using nlohmann::json;

// A figure as JSON: its number, or null where it has none.
template <typename T>
json NumberOrNull(const std::optional<T>& value)
{
    return value ? json(*value) : json(nullptr);
}

// A level every step rounded to a tenth, null for -inf.
json TenthsOrNull(double value)
{
    return std::isfinite(value) ? json(Tenths(value)) : json(nullptr);
}

json Format(const FileReport& file)
{
    if (!file.measured()) {
        return nullptr;
    }
    const FileFormat& format = file.format;
    return {{"container", ValidUtf8(format.container)},
            {"codec", ValidUtf8(format.codec)},
            {"sample_rate_hz", format.sampleRate},
            {"channels", format.channels},
            {"layout", ValidUtf8(format.layout)},
            {"duration_seconds", std::rint(format.durationSeconds * 1000.0) / 1000.0}};
}

void AddFigures(json& entry, const Figures& figures)
{
    for (const NumberField& field : kNumberFields) {
        entry[field.name] = NumberOrNull(figures.*field.member);
    }
    for (const FlagField& field : kFlagFields) {
        entry[field.name] = NumberOrNull(figures.*field.member);
    }
}

json Series(const FileReport& file)
{
    json momentary = json::array();
    json shortTerm = json::array();
    json truePeak = json::array();
    for (const LoudnessStep& step : file.steps) {
        momentary.push_back(TenthsOrNull(step.momentary));
        shortTerm.push_back(TenthsOrNull(step.shortTerm));
    }
    for (const double peak : file.peaks) {
        truePeak.push_back(TenthsOrNull(peak));
    }
    return {{"step_seconds", file.stepSeconds},
            {"momentary_lufs", momentary},
            {"short_term_lufs", shortTerm},
            {"true_peak_dbtp", truePeak}};
}

// Each criterion with its figure and its limits; the overs with their count.
void AddVerdict(json& entry, const Verdict& verdict, std::vector<std::string> reasons)
{
    json criteria = json::array();
    for (const Criterion& criterion : verdict.criteria) {
        criteria.push_back({{"name", criterion.name},
                            {"pass", criterion.pass},
                            {"value", TenthsOrNull(criterion.value)},
                            {"limit", criterion.highest},
                            {"lowest", NumberOrNull(criterion.lowest)},
                            {"unit", criterion.unit},
                            {"words", criterion.words}});
    }
    json overs = json::array();
    for (const Over& over : verdict.overs) {
        overs.push_back({{"start_seconds", Tenths(over.start)},
                         {"end_seconds", Tenths(over.end)},
                         {"peak_dbtp", TenthsOrNull(over.peak)}});
    }
    entry["verdict"] = OutcomeName(verdict.outcome);
    entry["reasons"] = std::move(reasons);
    entry["criteria"] = std::move(criteria);
    entry["over_count"] = verdict.overs.size();
    entry["overs"] = std::move(overs);
}

json File(const FileReport& file, const Verdict& verdict, const Target& target, bool series)
{
    json entry = {{"path", ValidUtf8(file.path)},
                  {"name", ValidUtf8(lastPathComponent(file.path))},
                  {"measured", file.measured()},
                  {"status", file.status},
                  {"status_name", DescribeStatus(file.status).name},
                  {"bytes", NumberOrNull(file.bytes)},
                  {"modified", file.modified ? json(IsoTime(*file.modified)) : json(nullptr)},
                  {"format", Format(file)}};
    AddVerdict(entry, verdict, Reasons(verdict));
    AddFigures(entry, FiguresOf(file, target));
    if (series) {
        entry["series"] = file.measured() ? Series(file) : json(nullptr);
    }
    return entry;
}

json Set(const SetReport& set, const Verdict& verdict, const std::vector<FileReport>& files,
         const Target& target)
{
    json paths = json::array();
    json leftOut = json::array();
    for (const std::size_t member : set.members) {
        paths.push_back(ValidUtf8(files[member].path));
        if (!files[member].measured()) {
            leftOut.push_back(ValidUtf8(files[member].path));
        }
    }
    const FileReport& whole = set.programme;
    json entry = {{"name", ValidUtf8(set.name)},
                  {"files", paths},
                  {"measured_files", set.measuredMembers},
                  {"left_out", leftOut},
                  {"measured", whole.measured()},
                  {"duration_seconds", std::rint(whole.format.durationSeconds * 1000.0) / 1000.0}};
    std::vector<std::string> reasons = Reasons(verdict);
    if (const std::string note = LeftOutNote(set); !note.empty()) {
        reasons.push_back(note);
    }
    AddVerdict(entry, verdict, std::move(reasons));
    AddFigures(entry, FiguresOf(set, target));
    entry["max_true_peak_file"] = whole.measured() && std::isfinite(whole.maxTruePeak)
                                      ? json(ValidUtf8(files[set.loudestMember].path))
                                      : json(nullptr);
    return entry;
}

json Counts(const std::vector<Verdict>& verdicts)
{
    const OutcomeCounts counts = CountOutcomes(verdicts);
    return {{"pass", counts.pass}, {"fail", counts.fail}, {"not_measured", counts.notMeasured}};
}

}  // namespace

std::string RenderJson(const ReportContents& report, bool series)
{
    json files = json::array();
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        files.push_back(File(report.files[i], report.verdicts[i], report.target, series));
    }
    json sets = json::array();
    for (std::size_t i = 0; i < report.sets.size(); ++i) {
        sets.push_back(Set(report.sets[i], report.setVerdicts[i], report.files, report.target));
    }
    const Target& target = report.target;
    const auto textOrNull = [](const std::string& text) { return text.empty() ? json(nullptr) : json(text); };
    const json aim = {{"name", target.name},
                      {"source", textOrNull(target.source)},
                      {"based_on", textOrNull(target.basedOn)},
                      {"title", textOrNull(ValidUtf8(target.title))},
                      {"unit", target.unit},
                      {"integrated_lufs", target.integrated},
                      {"tolerance_lu", target.tolerance},
                      {"max_true_peak_dbtp", target.maxTruePeak},
                      {"max_range_lu", NumberOrNull(target.maxRange)},
                      {"max_short_term_lufs", NumberOrNull(target.maxShortTerm)}};
    const json document = {
        {"schema_version", kJsonSchemaVersion},
        {"tool", "quorl-report"},
        {"version", report.run.version},
        {"analysed_at", IsoTime(report.run.analysedAt)},
        {"title", report.run.title.empty() ? json(nullptr) : json(ValidUtf8(report.run.title))},
        {"target", aim},
        {"counts", Counts(report.verdicts)},
        {"set_counts", Counts(report.setVerdicts)},
        {"files", files},
        {"sets", sets}};
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
