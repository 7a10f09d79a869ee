/*
 * Reads the gain each tag states, works out the gain the measured loudness calls for at that tag's
 * reference, and reports how far apart they are. AuditFile finds the set a file belongs to,
 * AuditTags pairs each tag with its reader, reference and programme, and Check compares. Where no
 * comparison is possible Check returns early, with stale left empty and the reason in words.
 */
#include "verdict/AuditTags.h"

#include "text/Words.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// Figures are compared as given, to a hundredth; the margin keeps a
// difference of exactly the limit inside it.
constexpr double kMargin = 1e-9;

// The whole of text as a number, a leading plus allowed.
std::optional<double> NumberOf(const std::string& text)
{
    // from_chars takes a leading minus but no plus, so the plus is skipped here. That is also why
    // "+-3" is refused below: with its plus skipped it would read as -3.
    const std::size_t skip = !text.empty() && text[0] == '+' ? 1 : 0;
    if (text.size() == skip || (skip && text[skip] == '-')) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data() + skip, end, value, std::chars_format::fixed);
    // Text left over after the number refuses the whole, and the last test refuses "inf" and
    // "nan", which from_chars accepts.
    if (failure != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

GainTagCheck Check(const char* name, const std::string& text, double reference, bool album,
                   std::optional<double> gain, const FileReport* programme)
{
    GainTagCheck check{name, text, reference, album, gain, std::nullopt, std::nullopt, std::nullopt, ""};
    const std::string at = " at " + Level(reference) + " LUFS";
    if (!gain) {
        check.words = "\u201c" + text + "\u201d is not a gain";
        return check;
    }
    const std::string stated = LevelInHundredths(*gain, true) + " dB";
    if (!programme) {
        check.words = stated + ": not checked, the file is in no set (--set-by-album makes its album one)";
        return check;
    }
    // A loudness that is not finite would make the gain below infinite or nan.
    if (!programme->measured() || !std::isfinite(programme->unroundedIntegrated)) {
        check.words = stated + ": not checked, no integrated loudness";
        return check;
    }
    // A loudness of -11.46 at a reference of -18 gives -6.54. Adding 0.0 turns a -0.0 left by the
    // rounding into plain 0.
    check.measured = Hundredths(reference - programme->unroundedIntegrated) + 0.0;
    check.apart = Hundredths(*gain - *check.measured) + 0.0;
    // With -6.54 measured, a tag of -6.04 is 0.50 off and not stale, while one of -6.03 is 0.51
    // off and stale.
    check.stale = std::fabs(*check.apart) > kStaleGainDb + kMargin;
    check.words =
        stated + ", measured " + LevelInHundredths(*check.measured, true) + " dB" + at + ": " +
        (*check.stale ? LevelInHundredths(std::fabs(*check.apart)) + " dB off, stale" : NotStaleWords());
    return check;
}

}  // namespace

std::string NotStaleWords()
{
    return "within " + Limit(kStaleGainDb) + " dB";
}

std::optional<double> ReplayGainOf(const std::string& text)
{
    std::string number = Trimmed(text);
    if (number.size() >= 2) {
        const std::string unit = number.substr(number.size() - 2);
        // Trimmed again once the unit is gone, for the space before it: "-6.54 dB" leaves "-6.54".
        // A bare "dB" leaves nothing, which NumberOf refuses.
        if ((unit[0] == 'd' || unit[0] == 'D') && (unit[1] == 'b' || unit[1] == 'B')) {
            number = Trimmed(number.substr(0, number.size() - 2));
        }
    }
    for (char& c : number) {
        // A text with both marks is still refused: "1,234.5" becomes "1.234.5", and reading stops
        // at the second point.
        c = c == ',' ? '.' : c;
    }
    return NumberOf(number);
}

std::optional<double> R128GainOf(const std::string& text)
{
    const std::string number = Trimmed(text);
    const std::size_t sign = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
    if (number.size() == sign) {
        return std::nullopt;
    }
    // Digits only after the sign, so that a gain written in decibels, such as "-6.54", is not
    // taken for a count of 1/256 dB.
    for (std::size_t i = sign; i < number.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(number[i]))) {
            return std::nullopt;
        }
    }
    const std::optional<double> q78 = NumberOf(number);
    // The range of a signed 16-bit number, so the gain lies from -128 dB to just under 128 dB.
    if (!q78 || *q78 < -32768.0 || *q78 > 32767.0) {
        return std::nullopt;
    }
    return *q78 / 256.0;
}

TagAudit AuditTags(const FileReport& file, const FileReport* album)
{
    TagAudit audit;
    // The audit is then wholly empty, without even the header's gain.
    if (!file.measured()) {
        return audit;
    }
    const TagTexts& tags = file.tags;
    struct Tag {
        const char* name;
        // A reference into file's own tags, which holds because the table does not outlive the
        // call.
        const std::string& text;
        double reference;
        bool album;
        bool r128;
    };
    const Tag known[] = {
        {"REPLAYGAIN_TRACK_GAIN", tags.replayGainTrack, kReplayGainReference, false, false},
        {"REPLAYGAIN_ALBUM_GAIN", tags.replayGainAlbum, kReplayGainReference, true, false},
        {"R128_TRACK_GAIN", tags.r128Track, kR128Reference, false, true},
        {"R128_ALBUM_GAIN", tags.r128Album, kR128Reference, true, true},
    };
    for (const Tag& tag : known) {
        // An empty text counts as no tag, so it gets no entry rather than one that says it is not
        // a gain.
        if (tag.text.empty()) {
            continue;
        }
        // album may be null here; Check then says that the tag was not checked.
        audit.gains.push_back(Check(tag.name, tag.text, tag.reference, tag.album,
                                    tag.r128 ? R128GainOf(tag.text) : ReplayGainOf(tag.text),
                                    tag.album ? album : &file));
    }
    audit.headerGain = tags.headerGain;
    return audit;
}

TagAudit AuditFile(const FileReport& file, std::size_t index, const std::vector<SetReport>& sets,
                   const std::vector<std::size_t>& setOf)
{
    // setOf needs an entry for index. A value at or past the end of sets means that the file is in
    // no set.
    return AuditTags(file, setOf[index] < sets.size() ? &sets[setOf[index]].programme : nullptr);
}
