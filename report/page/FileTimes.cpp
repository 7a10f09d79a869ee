/*
 * Writes times of a file as clock text with the timecode label of their frame. TimecodeAt counts
 * frames on from the start timecode, and the others add its result in brackets, or nothing where
 * it is empty.
 */
#include "page/FileTimes.h"

#include "base/PathComponent.h"
#include "base/Timecode.h"
#include "page/HtmlEscape.h"
#include "text/Words.h"

#include <cmath>
#include <optional>

std::string TimecodeAt(const FileReport& file, double seconds)
{
    const std::optional<Timecode> start = ParseTimecode(file.startTimecode);
    const FrameRate& rate = file.frameRate;
    if (!start || !rate.known() || !std::isfinite(seconds)) {
        return "";
    }
    const std::optional<std::int64_t> first = TimecodeFrame(*start, rate);
    if (!first) {
        return "";
    }
    // A margin for times that are sums of steps, a little under the frame
    // they fall on.
    const double frames = std::floor(
        std::fmax(seconds, 0.0) * static_cast<double>(rate.num) / static_cast<double>(rate.den) + 1e-6);
    // At 25 fps, 2.32 s is frame 58, so a start of 10:00:00:00 gives 10:00:02:08.
    return TimecodeText(TimecodeOfFrame(*first + static_cast<std::int64_t>(frames), rate, start->dropFrame));
}

std::string FileTime(const FileReport& file, double seconds)
{
    const std::string timecode = TimecodeAt(file, seconds);
    return Clock(seconds) + (timecode.empty() ? "" : " (" + timecode + ")");
}

std::string FileTimeUp(const FileReport& file, double seconds)
{
    // The frame a stretch ends in holds its last instant, just before the end.
    const std::string timecode = TimecodeAt(file, seconds - 1e-6);
    return ClockUp(seconds) + (timecode.empty() ? "" : " (" + timecode + ")");
}

std::string FileTimeCell(const FileReport& file, double seconds, bool end)
{
    // An end at 2 s and 25 fps gives frame 49, not 50: the microsecond taken off outweighs
    // TimecodeAt's margin.
    const std::string timecode = TimecodeAt(file, end ? seconds - 1e-6 : seconds);
    return (end ? ClockUp(seconds) : Clock(seconds)) +
           (timecode.empty() ? "" : " <span class=\"timecode\">(" + timecode + ")</span>");
}

// Returns HTML, already escaped: callers put it in as it stands.
std::string RowName(const FileReport& file)
{
    const std::string name = EscapeHtml(lastPathComponent(file.path));
    if (file.programme.empty()) {
        return name;
    }
    return name + " <span class=\"programme\">\u00b7 " + EscapeHtml(file.programme) + "</span>";
}
