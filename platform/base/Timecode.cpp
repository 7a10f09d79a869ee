/*
 * Converts between timecode text, its separate fields and a frame number counted from midnight.
 * Parsing checks only the form and the clock ranges; whether a label exists at a given rate is
 * decided when it is turned into a frame number. Labels are counted at the whole-number nominal
 * rate, and drop frame then corrects for the skipped ones. That correction applies only where both
 * the drop flag and the rate call for it; otherwise counting is plain.
 */
#include "base/Timecode.h"

#include <cstdio>

namespace {

constexpr int kMinutesPerDay = 24 * 60;

// The labels drop frame skips at the start of each minute but the tenth
// ones: 2 at 29.97, 4 at 59.94.
int DroppedPerMinute(const FrameRate& rate)
{
    // 30 / 15 = 2 and 60 / 15 = 4; meaningful only for rates that CountsDropFrame accepts.
    return NominalFrames(rate) / 15;
}

// Accepts least to most decimal digits and nothing else, no sign or space. On failure value may
// hold a partial number, so callers must discard it.
bool Digits(std::string_view text, std::size_t least, std::size_t most, int* value)
{
    if (text.size() < least || text.size() > most) {
        return false;
    }
    *value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        *value = *value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

int NominalFrames(const FrameRate& rate)
{
    if (!rate.known()) {
        return 0;
    }
    // Rounds to the nearest whole rate: 30000/1001 gives (30000 + 500) / 1001 = 30.
    return static_cast<int>((rate.num + rate.den / 2) / rate.den);
}

bool CountsDropFrame(const FrameRate& rate)
{
    // 30000/1001 and 60000/1001, however the fraction is written.
    const int nominal = NominalFrames(rate);
    // Cross-multiplied to compare exactly, without floating point: 2997/100 is refused, as 2997 *
    // 1001 = 2999997 is not 3000000.
    return (nominal == 30 || nominal == 60) && rate.num * 1001 == std::int64_t{nominal} * 1000 * rate.den;
}

std::optional<Timecode> ParseTimecode(std::string_view text)
{
    Timecode timecode;
    const std::size_t first = text.find(':');
    // At least eight characters must follow the first colon, as in "MM:SS:FF", which keeps the
    // fixed indexes into rest within bounds.
    if (first == std::string_view::npos || text.size() < first + 9) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(first + 1);
    if (rest[2] != ':' || (rest[5] != ':' && rest[5] != ';')) {
        return std::nullopt;
    }
    timecode.dropFrame = rest[5] == ';';
    if (!Digits(text.substr(0, first), 1, 2, &timecode.hours) ||
        !Digits(rest.substr(0, 2), 2, 2, &timecode.minutes) ||
        !Digits(rest.substr(3, 2), 2, 2, &timecode.seconds) ||
        !Digits(rest.substr(6), 2, 3, &timecode.frames)) {
        return std::nullopt;
    }
    if (timecode.hours > 23 || timecode.minutes > 59 || timecode.seconds > 59) {
        return std::nullopt;
    }
    return timecode;
}

std::string TimecodeText(const Timecode& timecode)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%02d", timecode.hours, timecode.minutes,
                  timecode.seconds, timecode.dropFrame ? ';' : ':', timecode.frames);
    return text;
}

std::optional<std::int64_t> TimecodeFrame(const Timecode& timecode, const FrameRate& rate)
{
    const int nominal = NominalFrames(rate);
    // An unknown rate has a nominal of 0 and is refused here, as is a frame field the rate never
    // reaches, such as 25 at 25 frames a second.
    if (nominal <= 0 || timecode.frames >= nominal) {
        return std::nullopt;
    }
    const std::int64_t minutes = 60 * timecode.hours + timecode.minutes;
    std::int64_t frame = (60 * minutes + timecode.seconds) * nominal + timecode.frames;
    if (timecode.dropFrame && CountsDropFrame(rate)) {
        const int dropped = DroppedPerMinute(rate);
        // These labels are the skipped ones: at 29.97, 00:01:00;00 and 00:01:00;01 name no frame,
        // but 00:10:00;00 does.
        if (timecode.seconds == 0 && timecode.frames < dropped && timecode.minutes % 10 != 0) {
            return std::nullopt;
        }
        // Takes off the labels skipped since midnight, none for each tenth minute: 01:00:00;00 at
        // 29.97 is 108000 - 2 * (60 - 6) = 107892.
        frame -= dropped * (minutes - minutes / 10);
    }
    return frame;
}

std::int64_t FramesPerDay(const FrameRate& rate, bool dropFrame)
{
    std::int64_t frames = std::int64_t{kMinutesPerDay} * 60 * NominalFrames(rate);
    if (dropFrame && CountsDropFrame(rate)) {
        // At 29.97 this is 2592000 - 2 * 1296 = 2589408 frames.
        frames -= std::int64_t{DroppedPerMinute(rate)} * (kMinutesPerDay - kMinutesPerDay / 10);
    }
    return frames;
}

// Inverse of TimecodeFrame for frames within a day. The rate must be known, because the day's
// length is a divisor.
Timecode TimecodeOfFrame(std::int64_t frame, const FrameRate& rate, bool dropFrame)
{
    const bool drop = dropFrame && CountsDropFrame(rate);
    const std::int64_t day = FramesPerDay(rate, drop);
    frame %= day;
    // The remainder keeps the sign of a negative frame, so a day is added: -1 becomes the last
    // frame of the day.
    if (frame < 0) {
        frame += day;
    }
    const std::int64_t nominal = NominalFrames(rate);
    if (drop) {
        // Each ten minutes hold one minute of every label and nine that skip
        // the first few; the labels skipped before the frame are put back.
        const std::int64_t dropped = DroppedPerMinute(rate);
        const std::int64_t perMinute = 60 * nominal - dropped;
        const std::int64_t perTenMinutes = 600 * nominal - 9 * dropped;
        const std::int64_t tens = frame / perTenMinutes;
        const std::int64_t within = frame % perTenMinutes;
        frame += 9 * dropped * tens;
        // The first minute of the ten is longer by dropped frames, hence the subtraction. At
        // 29.97, frame 1799 gains nothing and stays 00:00:59;29, while 1800 gains 2 * (1798 /
        // 1798) and becomes label 1802, 00:01:00;02.
        if (within >= dropped) {
            frame += dropped * ((within - dropped) / perMinute);
        }
    }
    Timecode timecode;
    // Stores the effective choice, so a request for drop frame at a rate such as 25 yields a plain
    // timecode.
    timecode.dropFrame = drop;
    timecode.frames = static_cast<int>(frame % nominal);
    const std::int64_t seconds = frame / nominal;
    timecode.seconds = static_cast<int>(seconds % 60);
    timecode.minutes = static_cast<int>(seconds / 60 % 60);
    timecode.hours = static_cast<int>(seconds / 3600);
    return timecode;
}
