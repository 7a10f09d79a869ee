#include "data/CsvTable.h"

#include "base/PathComponent.h"
#include "data/CsvWriter.h"
#include "data/Figures.h"
#include "model/ChannelNote.h"
#include "text/Words.h"
#include "verdict/AuditTags.h"
#include "verdict/Judge.h"

#include <optional>
#include <utility>

namespace {

// What a row says of a file or a set, before it is written in columns.
struct Row {
    const char* kind;  // "file" or "set"
    std::string set;   // the name of the set a file is in, or the set's own
    std::string name;
    std::string path;             // a file's
    std::string programme;        // the label of the programme measured, a file's or a set's
    std::optional<double> files;  // a set's
    bool measured;
    std::optional<double> status;  // a file's
    std::string statusName;        // a file's
    const Verdict* verdict;
    std::vector<std::string> reasons;  // the verdict's in words, and a set's note
    std::optional<double> duration;
    std::optional<double> sampleRate;  // a file's
    std::optional<double> channels;    // a file's
    const FileFormat* format;          // a file's, when measured
    Figures figures;
    const Target* target;
    const TagTexts* tags;   // a file's, when measured
    const TagAudit* audit;  // a file's, when audited
};

// The check of a file's gain tag of that name, or none.
const GainTagCheck* CheckOf(const Row& row, const char* tag)
{
    for (std::size_t i = 0; row.audit && i < row.audit->gains.size(); ++i) {
        if (row.audit->gains[i].name == tag) {
            return &row.audit->gains[i];
        }
    }
    return nullptr;
}

// The tag's gain (or, with measured, the gain measured beside it).
void GainCell(CsvWriter& csv, const Row& row, const char* tag, bool measured)
{
    const GainTagCheck* check = CheckOf(row, tag);
    csv.number(!check ? std::nullopt : measured ? check->measured : check->gain, 2);
}

// The names of the tags that are stale, separated by spaces.
std::string StaleTags(const Row& row)
{
    std::string names;
    for (std::size_t i = 0; row.audit && i < row.audit->gains.size(); ++i) {
        if (row.audit->gains[i].stale.value_or(false)) {
            names += names.empty() ? "" : " ";
            names += row.audit->gains[i].name;
        }
    }
    return names;
}

std::string Joined(const std::vector<std::string>& lines, const char* separator)
{
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : separator) + line;
    }
    return text;
}

// The names of the criteria that fail: "integrated_loudness true_peak".
std::string Failing(const Verdict& verdict)
{
    std::vector<std::string> failing;
    for (const Criterion& criterion : verdict.criteria) {
        if (!criterion.pass) {
            failing.push_back(criterion.name);
        }
    }
    return Joined(failing, " ");
}

// Every column before the figures, by name, and how a row writes it; the
// figures follow under the names the JSON gives them (data/Figures.h).
struct Column {
    const char* name;
    void (*write)(CsvWriter& csv, const Row& row);
};
const Column kColumns[] = {
    {"kind", [](CsvWriter& csv, const Row& row) { csv.text(row.kind); }},
    {"set", [](CsvWriter& csv, const Row& row) { csv.text(row.set); }},
    {"name", [](CsvWriter& csv, const Row& row) { csv.text(row.name); }},
    {"path", [](CsvWriter& csv, const Row& row) { csv.text(row.path); }},
    {"programme", [](CsvWriter& csv, const Row& row) { csv.text(row.programme); }},
    {"files", [](CsvWriter& csv, const Row& row) { csv.number(row.files, 0); }},
    {"measured", [](CsvWriter& csv, const Row& row) { csv.flag(row.measured); }},
    {"status", [](CsvWriter& csv, const Row& row) { csv.number(row.status, 0); }},
    {"status_name", [](CsvWriter& csv, const Row& row) { csv.text(row.statusName); }},
    {"verdict", [](CsvWriter& csv, const Row& row) { csv.text(OutcomeName(row.verdict->outcome)); }},
    {"failing_criteria", [](CsvWriter& csv, const Row& row) { csv.text(Failing(*row.verdict)); }},
    {"reasons", [](CsvWriter& csv, const Row& row) { csv.text(AsciiMinus(Joined(row.reasons, "; "))); }},
    {"over_count",
     [](CsvWriter& csv, const Row& row) { csv.number(static_cast<double>(row.verdict->overs.size()), 0); }},
    {"container", [](CsvWriter& csv, const Row& row) { csv.text(row.format ? row.format->container : ""); }},
    {"codec", [](CsvWriter& csv, const Row& row) { csv.text(row.format ? row.format->codec : ""); }},
    {"duration_seconds", [](CsvWriter& csv, const Row& row) { csv.number(row.duration, 3); }},
    {"sample_rate_hz", [](CsvWriter& csv, const Row& row) { csv.number(row.sampleRate, 0); }},
    {"channels", [](CsvWriter& csv, const Row& row) { csv.number(row.channels, 0); }},
    {"layout", [](CsvWriter& csv, const Row& row) { csv.text(row.format ? row.format->layout : ""); }},
    {"dual_mono",
     [](CsvWriter& csv, const Row& row) {
         csv.flag(row.format ? std::optional<bool>(row.format->dualMono) : std::nullopt);
     }},
    {"channel_note",
     [](CsvWriter& csv, const Row& row) { csv.text(row.format ? ChannelNote(*row.format) : ""); }},
};

// A file's album tags and gain tags audited, after the figures: each gain
// tag's value and the gain measured beside it (AuditTags.h).
const Column kTagColumns[] = {
    {"album", [](CsvWriter& csv, const Row& row) { csv.text(row.tags ? row.tags->album : ""); }},
    {"album_artist", [](CsvWriter& csv, const Row& row) { csv.text(row.tags ? row.tags->albumArtist : ""); }},
    {"disc", [](CsvWriter& csv, const Row& row) { csv.text(row.tags ? row.tags->disc : ""); }},
    {"track", [](CsvWriter& csv, const Row& row) { csv.text(row.tags ? row.tags->track : ""); }},
    {"replaygain_track_gain_db",
     [](CsvWriter& csv, const Row& row) { GainCell(csv, row, "REPLAYGAIN_TRACK_GAIN", false); }},
    {"replaygain_track_gain_measured_db",
     [](CsvWriter& csv, const Row& row) { GainCell(csv, row, "REPLAYGAIN_TRACK_GAIN", true); }},
    {"replaygain_album_gain_db",
     [](CsvWriter& csv, const Row& row) { GainCell(csv, row, "REPLAYGAIN_ALBUM_GAIN", false); }},
    {"replaygain_album_gain_measured_db",
     [](CsvWriter& csv, const Row& row) { GainCell(csv, row, "REPLAYGAIN_ALBUM_GAIN", true); }},
    {"r128_track_gain_db",
     [](CsvWriter& csv, const Row& row) { GainCell(csv, row, "R128_TRACK_GAIN", false); }},
    {"r128_track_gain_measured_db",
     [](CsvWriter& csv, const Row& row) { GainCell(csv, row, "R128_TRACK_GAIN", true); }},
    {"r128_album_gain_db",
     [](CsvWriter& csv, const Row& row) { GainCell(csv, row, "R128_ALBUM_GAIN", false); }},
    {"r128_album_gain_measured_db",
     [](CsvWriter& csv, const Row& row) { GainCell(csv, row, "R128_ALBUM_GAIN", true); }},
    {"opus_header_gain_db",
     [](CsvWriter& csv, const Row& row) { csv.number(row.tags ? row.tags->headerGain : std::nullopt, 2); }},
    {"stale_tags", [](CsvWriter& csv, const Row& row) { csv.text(StaleTags(row)); }},
};

// The target every row is judged against, after the figures: the JSON's
// target object, each of its names after "target_".
const Column kTargetColumns[] = {
    {"target_name", [](CsvWriter& csv, const Row& row) { csv.text(row.target->name); }},
    {"target_source", [](CsvWriter& csv, const Row& row) { csv.text(row.target->source); }},
    {"target_based_on", [](CsvWriter& csv, const Row& row) { csv.text(row.target->basedOn); }},
    {"target_title", [](CsvWriter& csv, const Row& row) { csv.text(row.target->title); }},
    {"target_unit", [](CsvWriter& csv, const Row& row) { csv.text(row.target->unit); }},
    {"target_integrated_lufs", [](CsvWriter& csv, const Row& row) { csv.shortest(row.target->integrated); }},
    {"target_tolerance_lu", [](CsvWriter& csv, const Row& row) { csv.shortest(row.target->tolerance); }},
    {"target_max_true_peak_dbtp",
     [](CsvWriter& csv, const Row& row) { csv.shortest(row.target->maxTruePeak); }},
    {"target_max_range_lu", [](CsvWriter& csv, const Row& row) { csv.shortest(row.target->maxRange); }},
    {"target_max_short_term_lufs",
     [](CsvWriter& csv, const Row& row) { csv.shortest(row.target->maxShortTerm); }},
    {"target_mono_integrated_lufs",
     [](CsvWriter& csv, const Row& row) { csv.shortest(row.target->monoIntegrated); }},
};

void Header(CsvWriter& csv)
{
    for (const Column& column : kColumns) {
        csv.text(column.name);
    }
    for (const NumberField& field : kNumberFields) {
        csv.text(field.name);
    }
    for (const FlagField& field : kFlagFields) {
        csv.text(field.name);
    }
    for (const Column& column : kTagColumns) {
        csv.text(column.name);
    }
    for (const Column& column : kTargetColumns) {
        csv.text(column.name);
    }
    csv.endRow();
}

void Write(CsvWriter& csv, const Row& row)
{
    for (const Column& column : kColumns) {
        column.write(csv, row);
    }
    for (const NumberField& field : kNumberFields) {
        csv.number(row.figures.*field.member, field.decimals);
    }
    for (const FlagField& field : kFlagFields) {
        csv.flag(row.figures.*field.member);
    }
    for (const Column& column : kTagColumns) {
        column.write(csv, row);
    }
    for (const Column& column : kTargetColumns) {
        column.write(csv, row);
    }
    csv.endRow();
}

// The row of file, as read, with its verdict and its tags' audit, in the set
// named.
Row FileRow(const ReportContents& report, const FileReport& file, const Verdict& verdict,
            const TagAudit& audit, std::string set)
{
    const bool measured = file.measured();
    const auto ifMeasured = [measured](double value) {
        return measured ? std::optional<double>(value) : std::nullopt;
    };
    return {"file",
            std::move(set),
            lastPathComponent(file.path),
            file.path,
            file.programme,
            std::nullopt,
            measured,
            file.status,
            DescribeStatus(file.status).name,
            &verdict,
            Reasons(verdict),
            ifMeasured(file.format.durationSeconds),
            ifMeasured(file.format.sampleRate),
            ifMeasured(file.format.channels),
            measured ? &file.format : nullptr,
            FiguresOf(file, report.target),
            &report.target,
            measured ? &file.tags : nullptr,
            &audit};
}

Row SetRow(const ReportContents& report, std::size_t i)
{
    const SetReport& set = report.sets[i];
    const FileReport& whole = set.programme;
    return {"set",
            set.name,
            set.name,
            "",
            set.members.empty() ? "" : report.files->figures(set.members.front()).programme,
            static_cast<double>(set.members.size()),
            whole.measured(),
            std::nullopt,
            "",
            &report.setVerdicts[i],
            SetReasons(set, report.setVerdicts[i]),
            whole.measured() ? std::optional<double>(whole.format.durationSeconds) : std::nullopt,
            std::nullopt,
            std::nullopt,
            nullptr,
            FiguresOf(set, report.target),
            &report.target,
            nullptr,
            nullptr};
}

}  // namespace

void WriteCsv(const ReportContents& report, bool decimalComma, std::ostream& out)
{
    // Each row goes to out as it is written: the rows of any number of
    // files are never held together.
    CsvWriter csv(decimalComma);
    const auto flush = [&] {
        out << csv.contents();
        csv = CsvWriter(decimalComma);
    };
    Header(csv);
    const ReportFiles& files = *report.files;
    const std::vector<std::size_t> setOf = SetOfEachFile(report.sets, files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileReport file = files.figures(i);
        const Verdict verdict = Judge(file, report.target);
        const TagAudit audit = AuditFile(file, i, report.sets, setOf);
        Write(csv, FileRow(report, file, verdict, audit,
                           setOf[i] < report.sets.size() ? report.sets[setOf[i]].name : ""));
        flush();
    }
    for (std::size_t i = 0; i < report.sets.size(); ++i) {
        Write(csv, SetRow(report, i));
        flush();
    }
    flush();
}
