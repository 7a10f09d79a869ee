/*
 * Words the remark on channels whose positions the file does not name. ChannelNote picks the
 * sentence, PastTheOrder finds the uncounted channels beyond the assumed order, and ChannelRuns
 * shortens their numbers.
 */
#include "model/ChannelNote.h"

namespace {

// Channels past the order taken, which weigh nothing whatever they hold.
std::vector<std::uint32_t> PastTheOrder(const FileFormat& format)
{
    // Counts the names by their first letters, which relies on single spaces between them: "L R C
    // LFE Ls Rs" gives 6.
    std::size_t named = 0;
    for (std::size_t at = 0; at < format.assumedOrder.size(); ++at) {
        named += at == 0 || format.assumedOrder[at - 1] == ' ' ? 1 : 0;
    }
    std::vector<std::uint32_t> past;
    for (const std::uint32_t channel : format.uncountedChannels) {
        // An uncounted channel within the order, such as the LFE at 4, is left out; 7 and up are
        // past six names.
        if (channel > named) {
            past.push_back(channel);
        }
    }
    return past;
}

}  // namespace

std::string ChannelRuns(const std::vector<std::uint32_t>& channels)
{
    std::string text;
    // Expects ascending numbers: 4, 7, 8, 9 becomes "4, 7-9".
    for (std::size_t i = 0; i < channels.size();) {
        std::size_t last = i;
        while (last + 1 < channels.size() && channels[last + 1] == channels[last] + 1) {
            ++last;
        }
        // Appended piece by piece: g++ 12 warns, wrongly, of an overlap in
        // "-" + std::to_string(...).
        if (!text.empty()) {
            text += ", ";
        }
        text += std::to_string(channels[i]);
        if (last > i) {
            text += '-';
            text += std::to_string(channels[last]);
        }
        i = last + 1;
    }
    return text;
}

std::string ChannelNote(const FileFormat& format)
{
    if (format.positionsNamed || format.channels < 3) {
        return "";
    }
    const std::vector<std::uint32_t> past = PastTheOrder(format);
    if (past.empty()) {
        return "the file names no positions: taken as " + format.assumedOrder;
    }
    std::string note = past.size() == 1 ? "channel " : "channels ";
    note += ChannelRuns(past);
    return note + " not counted: the file names no positions (taken as " + format.assumedOrder + ")";
}
