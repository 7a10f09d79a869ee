// The tag audit: a file's ReplayGain and R128 gain tags checked against the
// gains its measurement (or its set's, for an album's) gives at each tag's
// own reference.
#pragma once

#include "model/FileReport.h"
#include "model/SetReport.h"
#include "model/TagAudit.h"

#include <optional>
#include <string>
#include <vector>

// How far a gain tag may be from the measured gain and not be stale.
inline constexpr double kStaleGainDb = 0.5;

// What a tag that is not stale is, in words: "within 0.5 dB".
std::string NotStaleWords();

// The reference levels of the tags.
inline constexpr double kReplayGainReference = -18.0;  // LUFS, ReplayGain 2.0
inline constexpr double kR128Reference = -23.0;        // LUFS, EBU R 128

// The gain in dB a ReplayGain tag states: a number, signed or not, with a
// dot or a comma, and "dB" after it or not ("-6.54 dB", "+1,20dB", "3");
// none for any other text.
std::optional<double> ReplayGainOf(const std::string& text);

// The gain in dB an R128 tag states: a whole number of 1/256 dB (Q7.8) from
// -32768 to 32767 ("-1674" is -6.54 dB); none for any other text.
std::optional<double> R128GainOf(const std::string& text);

// Checks each gain tag of file (measured) against the gain to its
// reference: the file's own for a track's tag, album's (the set the file is
// in; null for none) for an album's. A tag more than kStaleGainDb from it
// is stale; an album's tag with no set to check it against, a tag that
// states no gain, or a programme with no integrated loudness, is not
// checked. Nothing for a file not measured.
TagAudit AuditTags(const FileReport& file, const FileReport* album);

// The audit of the file at index among sets' (file as read), its album's
// tags against the set it is in: setOf's, as SetOfEachFile gives it.
TagAudit AuditFile(const FileReport& file, std::size_t index, const std::vector<SetReport>& sets,
                   const std::vector<std::size_t>& setOf);
