/*
 * Builds a one-line progress text from a snapshot and redraws it in place on standard error.
 * Whether that is a terminal is settled once, at construction, while the width is asked for at
 * each draw, so a resized window is followed.
 */
#include "command/ProgressBar.h"

#include "base/PathComponent.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

constexpr std::size_t kBarWidth = 20;

// The name as the terminal may be shown it: control bytes, which could
// steer the terminal, become '?'.
std::string Printable(const std::string& name)
{
    // Bytes from 0x80 up are kept, so UTF-8 names stay readable.
    std::string shown = name;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return shown;
}

// text cut to columns characters, counting UTF-8 sequences as one.
std::string Cut(const std::string& text, std::size_t columns)
{
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only bytes that start a character are counted, and the cut falls just before the first
        // one too many, so no UTF-8 sequence is split.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && shown++ == columns) {
            return text.substr(0, i);
        }
    }
    return text;
}

std::string Percent(float percent)
{
    // Converting NaN or infinity to int would be undefined.
    if (!std::isfinite(percent)) {
        return "--%";
    }
    char text[16];
    // Decimals are dropped, so 99.9 shows as 99% and 100% appears only when reached.
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::fmin(std::fmax(percent, 0.0f), 100.0f)));
    return text;
}

std::size_t TerminalColumns()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

}  // namespace

std::string ProgressBarText(const ProgressBoard::Snapshot& snapshot, const std::vector<std::string>& names,
                            std::size_t columns)
{
    // Held to the total, as a larger count would make the unsigned kBarWidth - filled below wrap
    // round.
    const std::size_t done = std::min(snapshot.done, snapshot.files);
    // 3 of 10 files fill 20 * 3 / 10 = 6 places; with no files the bar is full, which avoids
    // dividing by zero.
    const std::size_t filled = snapshot.files ? kBarWidth * done / snapshot.files : kBarWidth;
    std::string line(1, '[');
    line.append(filled, '#').append(kBarWidth - filled, '.').append("] ");
    line.append(std::to_string(done)).append("/").append(std::to_string(snapshot.files));
    for (const ProgressBoard::Slot& slot : snapshot.slots) {
        if (slot.busy && slot.file < names.size()) {
            line.append("  ").append(Printable(lastPathComponent(names[slot.file])));
            line.append(" ").append(Percent(slot.percent));
        }
    }
    // The last column stays free: a terminal that wraps there would scroll.
    return Cut(line, columns > 1 ? columns - 1 : 0);
}

ProgressBar::ProgressBar(std::vector<std::string> names)
    : names_(std::move(names)), terminal_(::isatty(STDERR_FILENO) == 1)
{
}

void ProgressBar::draw(const ProgressBoard::Snapshot& snapshot) const
{
    if (terminal_) {
        // The carriage return goes back to the line's start, and the closing sequence clears what
        // a longer previous line left behind.
        std::fprintf(stderr, "\r%s\x1b[K", ProgressBarText(snapshot, names_, TerminalColumns()).c_str());
        std::fflush(stderr);
    }
}

void ProgressBar::erase() const
{
    if (terminal_) {
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
    }
}
