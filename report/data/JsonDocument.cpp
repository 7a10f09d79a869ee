/*
 * Writes the report as one JSON object straight to a stream, a file or set at a time. WriteJson
 * leads: for each file it reads the stored report, audits its tags, judges it and has File() build
 * the entry, which is written and dropped before the next is read. File() and Set() share
 * AddVerdict and AddFigures, so both kinds of entry name their verdicts and figures alike. The
 * small helpers at the top settle rounding and when a value is null. Top-level members must be
 * written in name order, as the stream does not sort them.
 */
#include "data/JsonDocument.h"

#include "base/PathComponent.h"
#include "data/Figures.h"
#include "data/JsonStream.h"
#include "model/ChannelNote.h"
#include "text/Utf8.h"
#include "text/Words.h"
#include "verdict/AuditTags.h"
#include "verdict/Judge.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

namespace {

using nlohmann::json;

// A figure as JSON: its number, or null where it has none.
template <typename T>
json NumberOrNull(const std::optional<T>& value)
{
    // Tests whether a value is there, not what it is: a gain of 0 is written as 0 and a flag of
    // false as false.
    return value ? json(*value) : json(nullptr);
}

// A level every step rounded to a tenth, null for -inf; adding 0 makes a
// -0.0 (a level of -0.04 rounded) plain 0.
json TenthsOrNull(double value)
{
    return std::isfinite(value) ? json(Tenths(value) + 0.0) : json(nullptr);
}

// A number of seconds to the millisecond.
double Milliseconds(double seconds)
{
    // 1.23456 becomes 1234.56, then 1235, then 1.235.
    return std::rint(seconds * 1000.0) / 1000.0;
}

json TextOrNull(const std::string& text)
{
    // An empty text and an absent one are the same here: both give null, so a reader never meets
    // "" in these fields.
    return text.empty() ? json(nullptr) : json(ValidUtf8(text));
}

json Format(const FileReport& file)
{
    if (!file.measured()) {
        return nullptr;
    }
    const FileFormat& format = file.format;
    const std::string note = ChannelNote(format);
    // A braced list of pairs that each begin with a string becomes a JSON object. assumed_order is
    // null when the positions are named, since no order had to be assumed then.
    return {{"container", ValidUtf8(format.container)},
            {"codec", ValidUtf8(format.codec)},
            {"sample_rate_hz", format.sampleRate},
            {"channels", format.channels},
            {"layout", ValidUtf8(format.layout)},
            {"duration_seconds", Milliseconds(format.durationSeconds)},
            {"positions_named", format.positionsNamed},
            {"assumed_order", format.positionsNamed ? json(nullptr) : json(format.assumedOrder)},
            {"uncounted_channels", format.uncountedChannels},
            {"channel_note", note.empty() ? json(nullptr) : json(note)},
            {"dual_mono", format.dualMono}};
}

void AddFigures(json& entry, const Figures& figures)
{
    // The names come from the tables in Figures.cpp, so a field added there appears in files and
    // sets alike. Assigning by name overwrites, so a table name must not be one the entry already
    // uses for something else.
    for (const NumberField& field : kNumberFields) {
        entry[field.name] = NumberOrNull(figures.*field.member);
    }
    for (const FlagField& field : kFlagFields) {
        entry[field.name] = NumberOrNull(figures.*field.member);
    }
}

json AudioStreams(const FileReport& file)
{
    if (file.tracks.empty()) {
        return nullptr;
    }
    json streams = json::array();
    for (std::size_t i = 0; i < file.tracks.size(); ++i) {
        const AudioTrackInfo& info = file.tracks[i].info;
        // Tracks are numbered from 1, so the first in the vector is track 1. A duration of 0 or
        // less is written as null and not as a length.
        streams.push_back(
            {{"track", i + 1},
             {"codec", ValidUtf8(info.codec)},
             {"channels", info.channels},
             {"layout", TextOrNull(info.layout)},
             {"sample_rate_hz", info.sampleRate},
             {"language", TextOrNull(info.language)},
             {"title", TextOrNull(info.title)},
             {"duration_seconds",
              info.durationSeconds > 0.0 ? json(Milliseconds(info.durationSeconds)) : json(nullptr)},
             {"measured", file.tracks[i].measured}});
    }
    return streams;
}

// The tracks the measurement took channels of, in the order of their first
// channel.
json TracksUsed(const FileReport& file)
{
    json used = json::array();
    std::vector<std::uint32_t> seen;
    for (const ChannelSource& source : file.sources) {
        // Keeps the first sight of each track and its place: sources on tracks 2, 2 and 1 give 2,
        // 1. The search is linear, and the order would be lost in a sorted set.
        if (std::find(seen.begin(), seen.end(), source.track) == seen.end()) {
            seen.push_back(source.track);
        }
    }
    // With no channel sources listed, the tracks marked as measured stand in, in file order. Where
    // there are none of those either, the result is null and not an empty list.
    if (seen.empty()) {
        for (std::size_t i = 0; i < file.tracks.size(); ++i) {
            if (file.tracks[i].measured) {
                seen.push_back(static_cast<std::uint32_t>(i + 1));
            }
        }
    }
    for (const std::uint32_t track : seen) {
        used.push_back(track);
    }
    return seen.empty() ? json(nullptr) : used;
}

// What a file's row measured of it: its programme and channels, the part,
// the timecode, each channel's true peak, and what is said beside the
// verdict.
void AddProgramme(json& entry, const FileReport& file)
{
    entry["programme"] = TextOrNull(file.programme);
    entry["tracks"] = TracksUsed(file);
    json sources = json::array();
    for (const ChannelSource& source : file.sources) {
        sources.push_back({{"track", source.track}, {"channel", source.channel}});
    }
    entry["channel_sources"] = file.sources.empty() ? json(nullptr) : sources;
    entry["layout"] = file.measured() ? TextOrNull(file.format.layout) : json(nullptr);
    entry["audio_streams"] = AudioStreams(file);
    entry["range_start_seconds"] = file.measured() ? json(Milliseconds(file.startSeconds)) : json(nullptr);
    // The duration is that of the part measured, so inFile turns it into a time in the file, to
    // stand beside range_start_seconds.
    entry["range_end_seconds"] =
        file.measured() ? json(Milliseconds(file.inFile(file.format.durationSeconds))) : json(nullptr);
    entry["start_timecode"] = TextOrNull(file.startTimecode);
    // Divided as doubles, since whole numbers would drop the fraction: 30000 over 1001 gives about
    // 29.97, not 29. An unknown rate is never divided.
    entry["frame_rate"] =
        file.frameRate.known()
            ? json(static_cast<double>(file.frameRate.num) / static_cast<double>(file.frameRate.den))
            : json(nullptr);
    // Made as an array from the start, because a json left unset is null: a measured file with no
    // channel peaks then gives [], and null is kept for a file not measured.
    json peaks = json::array();
    for (const double peak : file.channelPeaks) {
        peaks.push_back(TenthsOrNull(peak));
    }
    entry["channel_true_peaks_dbtp"] = file.measured() ? peaks : json(nullptr);
    entry["channel_names"] = file.measured() ? json(file.channelNames) : json(nullptr);
    entry["notes"] = file.notes;
}

// The tags that say the file's album, and its gain tags audited; null for a
// file not measured.
json Tags(const FileReport& file, const TagAudit* audit)
{
    if (!file.measured()) {
        return nullptr;
    }
    json gains = json::array();
    // The audit may be null. The gains are then an empty list and stale is false, while the tag
    // texts are still written.
    if (audit) {
        for (const GainTagCheck& check : audit->gains) {
            gains.push_back({{"name", check.name},
                             {"text", ValidUtf8(check.text)},
                             {"album", check.album},
                             {"reference_lufs", check.reference},
                             {"gain_db", NumberOrNull(check.gain)},
                             {"measured_gain_db", NumberOrNull(check.measured)},
                             {"apart_db", NumberOrNull(check.apart)},
                             {"stale", NumberOrNull(check.stale)},
                             {"words", AsciiMinus(ValidUtf8(check.words))}});
        }
    }
    const TagTexts& tags = file.tags;
    return {{"album", TextOrNull(tags.album)},
            {"album_artist", TextOrNull(tags.albumArtist)},
            {"artist", TextOrNull(tags.artist)},
            {"disc", TextOrNull(tags.disc)},
            {"track", TextOrNull(tags.track)},
            {"gains", gains},
            {"opus_header_gain_db", NumberOrNull(tags.headerGain)},
            {"stale", audit && audit->stale()}};
}

json Series(const FileReport& file)
{
    json momentary = json::array();
    json shortTerm = json::array();
    json truePeak = json::array();
    // One step adds to both lists, so momentary and short-term values at the same index belong
    // together. True peaks come from a vector of their own, and their count need not follow the
    // steps.
    for (const LoudnessStep& step : file.steps) {
        momentary.push_back(TenthsOrNull(step.momentary));
        shortTerm.push_back(TenthsOrNull(step.shortTerm));
    }
    for (const double peak : file.peaks) {
        truePeak.push_back(TenthsOrNull(peak));
    }
    return {{"start_seconds", Milliseconds(file.startSeconds)},
            {"step_seconds", file.stepSeconds},
            {"momentary_lufs", momentary},
            {"short_term_lufs", shortTerm},
            {"true_peak_dbtp", truePeak}};
}

// Each criterion with its figure and its limits; the overs with their
// count, each from start seconds on.
void AddVerdict(json& entry, const Verdict& verdict, std::vector<std::string> reasons, double start = 0.0)
{
    // Empty arrays and not null, so that a verdict without criteria or overs still gives lists to
    // loop over.
    json criteria = json::array();
    for (const Criterion& criterion : verdict.criteria) {
        criteria.push_back({{"name", criterion.name},
                            {"pass", criterion.pass},
                            {"value", TenthsOrNull(criterion.value)},
                            {"limit", criterion.highest},
                            {"lowest", NumberOrNull(criterion.lowest)},
                            {"unit", criterion.unit},
                            {"words", AsciiMinus(criterion.words)}});
    }
    json overs = json::array();
    for (const Over& over : verdict.overs) {
        // The start is added before rounding, so that only the sum is rounded: a part from 60.04 s
        // with an over at 1.03 s gives 61.1, where rounding each first would give 61.0.
        overs.push_back({{"start_seconds", Tenths(start + over.start)},
                         {"end_seconds", Tenths(start + over.end)},
                         {"peak_dbtp", TenthsOrNull(over.peak)}});
    }
    entry["verdict"] = OutcomeName(verdict.outcome);
    // reasons was taken by value, so the minus signs are replaced in this function's own copy,
    // which is then moved into the entry.
    for (std::string& reason : reasons) {
        reason = AsciiMinus(reason);
    }
    entry["reasons"] = std::move(reasons);
    entry["criteria"] = std::move(criteria);
    // Counted from the verdict, which stays whole, and not from the JSON list that is moved away
    // next.
    entry["over_count"] = verdict.overs.size();
    entry["overs"] = std::move(overs);
}

json File(const FileReport& file, const Verdict& verdict, const TagAudit* audit, const Target& target,
          bool series)
{
    json entry = {{"path", ValidUtf8(file.path)},
                  {"name", ValidUtf8(lastPathComponent(file.path))},
                  {"measured", file.measured()},
                  {"status", file.status},
                  {"status_name", DescribeStatus(file.status).name},
                  {"bytes", NumberOrNull(file.bytes)},
                  {"modified", file.modified ? json(IsoTime(*file.modified)) : json(nullptr)},
                  {"reused", file.reused},
                  {"format", Format(file)}};
    // The overs are shifted by the start of the measured part, so that they are times in the file.
    // A set's call leaves start at 0, as its times run from the start of the set.
    AddVerdict(entry, verdict, Reasons(verdict), file.startSeconds);
    AddFigures(entry, FiguresOf(file, target));
    AddProgramme(entry, file);
    entry["tags"] = Tags(file, audit);
    // Without series the member is absent altogether; with it, a file not measured has it as null.
    if (series) {
        entry["series"] = file.measured() ? Series(file) : json(nullptr);
    }
    return entry;
}

json Set(const SetReport& set, const Verdict& verdict, const ReportFiles& files, const Target& target)
{
    json paths = json::array();
    json leftOut = json::array();
    json programme = nullptr;  // the label of its files' programme
    for (const std::size_t member : set.members) {
        // Reads the member from the store again, for its path, label and whether it was measured.
        // One report is held at a time, so a large set costs little memory.
        const FileReport file = files.figures(member);
        // The first member speaks for the whole set, so its files must share one programme label.
        // A set without members keeps null.
        if (member == set.members.front()) {
            programme = TextOrNull(file.programme);
        }
        paths.push_back(ValidUtf8(file.path));
        // A file not measured is listed twice, in files and in left_out: of three files with one
        // unmeasured, files holds three paths and left_out one.
        if (!file.measured()) {
            leftOut.push_back(ValidUtf8(file.path));
        }
    }
    const FileReport& whole = set.programme;
    json entry = {{"name", ValidUtf8(set.name)},
                  {"files", paths},
                  {"measured_files", set.measuredMembers},
                  {"left_out", leftOut},
                  {"measured", whole.measured()},
                  {"duration_seconds", Milliseconds(whole.format.durationSeconds)},
                  {"programme", programme}};
    AddVerdict(entry, verdict, SetReasons(set, verdict));
    AddFigures(entry, FiguresOf(set, target));
    // loudestMember is used only when the set has a finite peak. For a set that is silent
    // throughout, with a peak of -inf, no file is named.
    entry["max_true_peak_file"] = whole.measured() && std::isfinite(whole.maxTruePeak)
                                      ? json(ValidUtf8(files.figures(set.loudestMember).path))
                                      : json(nullptr);
    return entry;
}

json Counts(const OutcomeCounts& counts)
{
    return {{"pass", counts.pass}, {"fail", counts.fail}, {"not_measured", counts.notMeasured}};
}

json Aim(const Target& target)
{
    return {{"name", target.name},
            {"source", TextOrNull(target.source)},
            {"based_on", TextOrNull(target.basedOn)},
            {"title", TextOrNull(target.title)},
            {"unit", target.unit},
            {"integrated_lufs", target.integrated},
            {"tolerance_lu", target.tolerance},
            {"max_true_peak_dbtp", target.maxTruePeak},
            {"max_range_lu", NumberOrNull(target.maxRange)},
            {"max_short_term_lufs", NumberOrNull(target.maxShortTerm)},
            {"mono_integrated_lufs", NumberOrNull(target.monoIntegrated)}};
}

// Where the files were kept: the store given (null for none), the stores
// merged, and how many files were measured and how many taken from a store.
json Store(const StoreUse& store)
{
    json merged = json::array();
    for (const std::string& path : store.merged) {
        merged.push_back(ValidUtf8(path));
    }
    // An empty path means that no store was given and becomes null, while merged stays a list even
    // when empty.
    return {{"path", store.path.empty() ? json(nullptr) : json(ValidUtf8(store.path))},
            {"merged", merged},
            {"measured", store.measured},
            {"reused", store.reused}};
}

}  // namespace

// report.files must be set, and setVerdicts must hold one verdict per set in the same order, as
// both are used here without a check. Nothing is returned: a failed write shows only in the state
// of out.
void WriteJson(const ReportContents& report, bool series, std::ostream& out)
{
    const ReportFiles& files = *report.files;
    // The members in the order of their names, as a whole document dumps them.
    JsonObjectStream document(out);
    document.member("analysed_at", IsoTime(report.run.analysedAt));
    // counts sorts before files, so it cannot be added up during the loop below. The outcomes must
    // be in the report before this call.
    document.member("counts", Counts(CountOutcomes(report.outcomes)));
    document.beginArray("files");
    // Worked out once for all files, as the tag audit needs to know which set each file is in.
    const std::vector<std::size_t> setOf = SetOfEachFile(report.sets, files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The series are read only when they will be written, which keeps a plain report's reads
        // small.
        const FileReport file = series ? files.series(i) : files.figures(i);
        const TagAudit audit = AuditFile(file, i, report.sets, setOf);
        // Judged again from the figures just read, since the report keeps only each file's outcome
        // and the entry needs its criteria and overs too. The target is the same, so verdict and
        // counts agree.
        document.element(File(file, Judge(file, report.target), &audit, report.target, series));
    }
    document.endArray();
    document.member("schema_version", kJsonSchemaVersion);
    // The underscore sorts before a small s, so set_counts comes before sets. A new member must be
    // put in its place by the same byte order.
    document.member("set_counts", Counts(CountOutcomes(report.setVerdicts)));
    document.beginArray("sets");
    for (std::size_t i = 0; i < report.sets.size(); ++i) {
        document.element(Set(report.sets[i], report.setVerdicts[i], files, report.target));
    }
    document.endArray();
    const SkippedFiles& skipped = report.run.skipped;
    document.member("skipped", {{"not_audio", skipped.notAudio}, {"not_followed", skipped.notFollowed}});
    document.member("store", Store(report.run.store));
    document.member("target", Aim(report.target));
    document.member("title", report.run.title.empty() ? json(nullptr) : json(ValidUtf8(report.run.title)));
    document.member("tool", "quorl-report");
    document.member("version", report.run.version);
    document.end();
}
