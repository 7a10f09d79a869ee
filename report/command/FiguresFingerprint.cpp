#include "command/FiguresFingerprint.h"

#include <array>
#include <charconv>

namespace {

// A time of --start or --end: its timecode label, or its seconds written
// as the shortest text that reads back as the same number.
std::string TimeText(const TimePoint& point)
{
    if (point.timecode) {
        return TimecodeText(*point.timecode);
    }
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), point.seconds).ptr;
    return std::string(text.data(), end);
}

}  // namespace

std::string FiguresFingerprint(const Options& options)
{
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    if (options.dualMono) {
        add("dual-mono");
    }
    if (options.range.start) {
        add("start=" + TimeText(*options.range.start));
    }
    if (options.range.end) {
        add("end=" + TimeText(*options.range.end));
    }
    return text;
}

std::string ProgrammeKey(const ProgrammeRequest* programme)
{
    if (!programme) {
        return "";
    }
    std::string key = programme->label;
    key += '=';
    for (std::size_t i = 0; i < programme->picks.size(); ++i) {
        const TrackPick& pick = programme->picks[i];
        if (i > 0) {
            key += ',';
        }
        key.append(std::to_string(pick.track));
        if (!pick.whole()) {
            key += ':';
            key.append(std::to_string(pick.firstChannel));
            if (pick.lastChannel != pick.firstChannel) {
                key += '-';
                key.append(std::to_string(pick.lastChannel));
            }
        }
    }
    return programme->layout.empty() ? key : key + "@" + programme->layout;
}
