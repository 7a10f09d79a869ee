#include "data/CsvTable.h"

#include "base/PathComponent.h"
#include "data/CsvWriter.h"
#include "data/Figures.h"
#include "verdict/Judge.h"

#include <optional>
#include <utility>

namespace {

void Header(CsvWriter& csv)
{
    for (const char* name :
         {"kind", "set", "name", "path", "programme", "files", "measured", "status", "status_name", "verdict",
          "failing_criteria", "reasons", "duration_seconds", "sample_rate_hz", "channels"}) {
        csv.text(name);
    }
    for (const NumberField& field : kNumberFields) {
        csv.text(field.name);
    }
    for (const FlagField& field : kFlagFields) {
        csv.text(field.name);
    }
    csv.endRow();
}

std::string Joined(const std::vector<std::string>& lines, const char* separator)
{
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : separator) + line;
    }
    return text;
}

// The verdict, the names of the criteria that fail ("integrated_loudness
// true_peak"), and the reasons in words.
void VerdictColumns(CsvWriter& csv, const Verdict& verdict, std::vector<std::string> reasons)
{
    std::vector<std::string> failing;
    for (const Criterion& criterion : verdict.criteria) {
        if (!criterion.pass) {
            failing.push_back(criterion.name);
        }
    }
    csv.text(OutcomeName(verdict.outcome));
    csv.text(Joined(failing, " "));
    csv.text(Joined(reasons, "; "));
}

void FiguresColumns(CsvWriter& csv, const Figures& figures)
{
    for (const NumberField& field : kNumberFields) {
        csv.number(figures.*field.member, 1);
    }
    for (const FlagField& field : kFlagFields) {
        csv.flag(figures.*field.member);
    }
    csv.endRow();
}

// The name of the set a file is in, if any (a file is in one at most).
std::string SetOf(const ReportContents& report, std::size_t file)
{
    for (const SetReport& set : report.sets) {
        for (const std::size_t member : set.members) {
            if (member == file) {
                return set.name;
            }
        }
    }
    return "";
}

}  // namespace

std::string RenderCsv(const ReportContents& report)
{
    CsvWriter csv;
    Header(csv);
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const FileReport& file = report.files[i];
        csv.text("file");
        csv.text(SetOf(report, i));
        csv.text(lastPathComponent(file.path));
        csv.text(file.path);
        csv.text(file.programme);
        csv.number(std::nullopt, 0);
        csv.flag(file.measured());
        csv.number(file.status, 0);
        csv.text(file.statusName);
        VerdictColumns(csv, report.verdicts[i], Reasons(report.verdicts[i]));
        const bool measured = file.measured();
        csv.number(measured ? std::optional<double>(file.format.durationSeconds) : std::nullopt, 3);
        csv.number(measured ? std::optional<double>(file.format.sampleRate) : std::nullopt, 0);
        csv.number(measured ? std::optional<double>(file.format.channels) : std::nullopt, 0);
        FiguresColumns(csv, FiguresOf(file, report.target));
    }
    for (std::size_t i = 0; i < report.sets.size(); ++i) {
        const SetReport& set = report.sets[i];
        const FileReport& whole = set.programme;
        csv.text("set");
        csv.text(set.name);
        csv.text(set.name);
        csv.text("");
        csv.text(set.members.empty() ? "" : report.files[set.members.front()].programme);
        csv.number(static_cast<double>(set.members.size()), 0);
        csv.flag(whole.measured());
        csv.number(std::nullopt, 0);
        csv.text("");
        std::vector<std::string> reasons = Reasons(report.setVerdicts[i]);
        if (const std::string note = LeftOutNote(set); !note.empty()) {
            reasons.push_back(note);
        }
        VerdictColumns(csv, report.setVerdicts[i], std::move(reasons));
        csv.number(whole.measured() ? std::optional<double>(whole.format.durationSeconds) : std::nullopt, 3);
        csv.number(std::nullopt, 0);
        csv.number(std::nullopt, 0);
        FiguresColumns(csv, FiguresOf(whole, report.target));
    }
    return csv.contents();
}
