/*
 * Turns the text of the programme and time options into ProgrammeRequest and TimePoint values,
 * refusing what does not fit the form exactly. ParseProgramme cuts off the label and the layout,
 * then passes the comma-separated items to Item, which rests on Span and Number. ParseTime tries a
 * timecode first and otherwise reads fields between colons. Both fill a local value and assign
 * *out only on success, so a refused text leaves the caller's value as it was.
 */
#include "command/ProgrammeOption.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The most a track or channel number may be: far more than any file has.
constexpr unsigned long kMostNumber = 65535;

// A number from 1 written in digits alone.
bool Number(const std::string& text, std::uint32_t* out)
{
    // Five digits are enough for 65535 and keep strtoul far from overflow. Leading zeros count:
    // "00003" is 3, but "000003" is refused.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value < 1 || value > kMostNumber) {
        return false;
    }
    *out = static_cast<std::uint32_t>(value);
    return true;
}

// "3" or "3-8", low to high.
bool Span(const std::string& text, std::uint32_t* first, std::uint32_t* last)
{
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) {
        // A single number is a span of one: "3" gives first and last 3.
        return Number(text, first) && ((*last = *first), true);
    }
    // An open end ("3-") fails as an empty number, a second dash ("3-4-5") as a character that is
    // not a digit, and "8-3" by the order.
    return Number(text.substr(0, dash), first) && Number(text.substr(dash + 1), last) && *first <= *last;
}

// Without a colon the item names whole tracks, and "3-5" adds three picks whose channels are 0, a
// number no user can give. With one it names channels of a single track: "1:3-8" adds the one pick
// {1, 3, 8}. Picks are added in the order written, repeats included.
bool Item(const std::string& text, std::vector<TrackPick>* picks)
{
    const std::size_t colon = text.find(':');
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    if (colon == std::string::npos) {
        if (!Span(text, &first, &last)) {
            return false;
        }
        // last is at most 65535, so track cannot wrap round and the loop ends.
        for (std::uint32_t track = first; track <= last; ++track) {
            picks->push_back({track, 0, 0});
        }
        return true;
    }
    std::uint32_t track = 0;
    if (!Number(text.substr(0, colon), &track) || !Span(text.substr(colon + 1), &first, &last)) {
        return false;
    }
    picks->push_back({track, first, last});
    return true;
}

// Seconds as a plain decimal number, 0 or more; up to limit where there is
// one.
bool Seconds(const std::string& text, double limit, double* out)
{
    // strtod alone would also take signs, exponents, hexadecimal, "inf" and leading spaces. A
    // trailing point, as in "5.", is let through.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos || text.front() == '.' ||
        text.find('.') != text.rfind('.')) {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Digits too many for a double come back as infinity and are refused. The limit itself is out
    // of range: with 60, "59.9" passes and "60" does not.
    if (*end != '\0' || !std::isfinite(value) || value >= limit) {
        return false;
    }
    *out = value;
    return true;
}

}  // namespace

bool ParseProgramme(const std::string& text, const LayoutLookup& lookup, ProgrammeRequest* out,
                    std::string* error)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        *error = "give LABEL=TRACKS[@LAYOUT], as stereo=1,2 or 5.1=3-8@5.1";
        return false;
    }
    ProgrammeRequest request;
    request.label = text.substr(0, equals);
    std::string tracks = text.substr(equals + 1);
    if (const std::size_t at = tracks.rfind('@'); at != std::string::npos) {
        const std::string layout = tracks.substr(at + 1);
        tracks.erase(at);
        if (layout.empty() || !lookup(layout, &request.positions, &request.layout)) {
            *error =
                "no channel layout named \"" + layout + "\" (give an FFmpeg layout: mono, stereo, 5.1, ...)";
            return false;
        }
    }
    request.tracks = tracks;
    std::size_t from = 0;
    // Runs at least once, so an empty list, like a doubled or trailing comma, yields an empty
    // item, which Item refuses.
    for (;;) {
        const std::size_t comma = tracks.find(',', from);
        const std::string item =
            tracks.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!Item(item, &request.picks)) {
            *error = "\"" + tracks +
                     "\" names no tracks: give track numbers from 1 (1,2), ranges (3-8) or channels of a "
                     "track (1:3-8)";
            return false;
        }
        if (comma == std::string::npos) {
            break;
        }
        from = comma + 1;
    }
    *out = std::move(request);
    return true;
}

bool ParseTime(const std::string& text, TimePoint* out)
{
    TimePoint point;
    point.text = text;
    // Tried first because the fields below stop at three, while a timecode has four. No seconds
    // are worked out for it here.
    if (const std::optional<Timecode> timecode = ParseTimecode(text)) {
        point.timecode = timecode;
        *out = point;
        return true;
    }
    // Seconds alone, or after whole minutes, or after hours and minutes:
    // each field before the seconds one or two digits, the seconds then
    // under 60 with two digits before any decimals.
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1) {
        fields.push_back(text.substr(from, colon - from));
    }
    // What follows the last colon, or the whole text without one, so fields is not empty:
    // "1:02:03.5" gives "1", "02", "03.5".
    fields.push_back(text.substr(from));
    if (fields.size() > 3) {
        return false;
    }
    const std::string& last = fields.back();
    const bool alone = fields.size() == 1;
    // "1:05.5" passes, "1:5" does not.
    if (!alone && last.substr(0, last.find('.')).size() != 2) {
        return false;
    }
    double seconds = 0.0;
    // Seconds alone may run past a minute, so "90" is taken but "1:90" refused.
    if (!Seconds(last, alone ? std::numeric_limits<double>::infinity() : 60.0, &seconds)) {
        return false;
    }
    double minutes = 0.0;
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        const std::string& field = fields[i];
        if (field.empty() || field.size() > 2 || field.find_first_not_of("0123456789") != std::string::npos ||
            (i > 0 && field.size() != 2)) {
            return false;
        }
        const int value = std::atoi(field.c_str());
        // Only a field after the first must stay under 60: "90:00" is ninety minutes.
        if (i > 0 && value >= 60) {
            return false;
        }
        // For "1:02:03.5" minutes goes from 1 to 62, and the seconds below come to 3723.5.
        minutes = minutes * 60.0 + value;
    }
    point.seconds = minutes * 60.0 + seconds;
    *out = point;
    return true;
}
