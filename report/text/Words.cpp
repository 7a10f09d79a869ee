/*
 * Writes levels, times and counts as text for a reader. Level figures are rounded first by Tenths
 * or Hundredths, and Signed then picks the sign from the rounded figure and leaves the digits to
 * Fixed or AsGiven. Those use std::to_chars, which ignores the locale. Times are rounded to whole
 * tenths or seconds before they are split, so that a carry reaches the minutes and hours.
 */
#include "text/Words.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr char kMinus[] = "\u2212";

// The decimals of a limit as given: the shortest that read back as it.
constexpr int kAsGiven = -1;

// A magnitude in the shortest decimals that read back as it, with a point
// whatever the locale.
std::string AsGiven(double magnitude)
{
    // Small numbers need the most room here: 5e-324 takes 326 characters, "0." and 324 decimals.
    std::array<char, 352> digits;
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), magnitude, std::chars_format::fixed);
    return error == std::errc() ? std::string(digits.data(), end) : std::string("nan");
}

// value as rounded (to decimals digits, or kAsGiven), with a true minus when
// the rounded figure is below 0 and a plus (withPlus) when it is above:
// "nan" for nan, "\u2212inf" or "+inf" for the infinities.
std::string Signed(double value, double rounded, int decimals, bool withPlus)
{
    if (std::isnan(value)) {
        return "nan";
    }
    // The sign follows the rounded figure, not value: -0.04 to a tenth is -0.0, which is not below
    // 0, so it reads "0.0" with neither minus nor plus.
    const std::string sign = rounded < 0.0 ? kMinus : withPlus && rounded > 0.0 ? "+" : "";
    if (std::isinf(value)) {
        return sign + "inf";
    }
    const double magnitude = std::fabs(rounded);
    return sign + (decimals == kAsGiven ? AsGiven(magnitude) : Fixed(magnitude, decimals));
}

}  // namespace

std::string Fixed(double value, int decimals)
{
    // Room for the 309 digits of the largest double, its sign, its point
    // and the decimals asked for.
    std::array<char, 352> digits;
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::fixed, decimals);
    // If the decimals asked for do not fit the buffer, the result is "nan" rather than a figure
    // cut short.
    return error == std::errc() ? std::string(digits.data(), end) : std::string("nan");
}

std::string Shortest(double value, int digits)
{
    std::array<char, 64> text;
    // The general format turns to an exponent when the whole part needs more than digits digits:
    // 1234567 at 6 is "1.23457e+06".
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, digits);
    return error == std::errc() ? std::string(text.data(), end) : std::string("nan");
}

std::string KiloHertz(double rate)
{
    // Six digits are enough to keep 11025 Hz exact, as "11.025 kHz".
    return Shortest(rate / 1000.0, 6) + " kHz";
}

std::string LevelInHundredths(double value, bool withPlus)
{
    return Signed(value, Hundredths(value), 2, withPlus);
}

double Tenths(double value)
{
    // rint sends a half to the even neighbour in the default rounding mode: -1.25 becomes -12.5,
    // then -12, then -1.2. Dividing a whole number by 10 gives the same double as the decimal
    // typed in, which Limit's comparison relies on.
    return std::rint(value * 10.0) / 10.0;
}

double Hundredths(double value)
{
    return std::rint(value * 100.0) / 100.0;
}

std::string Level(double value, bool withPlus)
{
    return Signed(value, Tenths(value), 1, withPlus);
}

std::string Limit(double value, bool withPlus)
{
    // The exact comparison is meant: -1.0 equals its own tenth and goes to Level, while -1.25
    // differs from -1.2 and is written with all its decimals.
    if (!std::isfinite(value) || Tenths(value) == value) {
        return Level(value, withPlus);
    }
    return Signed(value, value, kAsGiven, withPlus);
}

std::string AsciiMinus(const std::string& words)
{
    const std::string minus = kMinus;
    std::string ascii;
    std::size_t from = 0;
    // from is the first byte not yet copied. What follows the last sign is appended after the
    // loop, so words without a sign come back whole.
    for (std::size_t at = words.find(minus); at != std::string::npos; at = words.find(minus, from)) {
        ascii.append(words, from, at - from);
        ascii += '-';
        from = at + minus.size();
    }
    ascii.append(words, from);
    return ascii;
}

std::string Clock(double seconds)
{
    if (!std::isfinite(seconds)) {
        return "--:--.-";
    }
    // Rounded as a total before it is split: 59.96 s is 600 tenths and reads "01:00.0", where
    // rounding the seconds alone would give "00:60.0". Negative times count as 0.
    const auto tenths = static_cast<long long>(std::rint(std::fmax(seconds, 0.0) * 10.0));
    const long long whole = tenths / 10;
    char text[48];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld", whole / 3600, whole / 60 % 60, whole % 60,
                      tenths % 10);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld.%lld", whole / 60, whole % 60, tenths % 10);
    }
    return text;
}

// Takes 12.05 s to 120.5 tenths, up to 121, and so to "00:12.1". Without the margin 0.1 + 0.2,
// which is slightly more than 0.3 as a double, would go up to 0.4.
std::string ClockUp(double seconds)
{
    // A margin for the steps' ends, sums of tenths that fall a little over.
    return Clock(std::ceil(seconds * 10.0 - 1e-6) / 10.0);
}

std::string TickLabel(double seconds, bool hours)
{
    const auto whole = static_cast<long long>(std::rint(std::fmax(seconds, 0.0)));
    char text[48];
    // The caller picks the form, not the time: without hours the minutes run on past 59, and 3700
    // s is "61:40".
    if (hours) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

std::string IsoTime(std::int64_t secondsSince1970)
{
    const auto moment = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    // localtime_r gives null when the year does not fit its field, and the result is then empty.
    if (!::localtime_r(&moment, &local)) {
        return "";
    }
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long offset = local.tm_gmtoff;
    // The offset, in seconds east of UTC, loses its sign before it is divided, so that hours and
    // minutes both come out positive: -12600 is 210 minutes, written "-03:30".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return std::string(text) + zone;
}

std::string Counted(std::size_t count, const char* one, const char* many)
{
    // Zero takes the plural, as in "0 overs".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Trimmed(const std::string& text)
{
    // isspace is undefined for negative values, which the bytes of a UTF-8 character can be where
    // char is signed.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), space);
    // base() points just past the last character that is not a space. In text of nothing but
    // spaces first is the end and last the beginning, so the test below gives an empty string.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string UpperFirst(std::string text)
{
    // A plain ASCII range, so the locale plays no part and the lead byte of a longer UTF-8
    // character is left alone.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

std::string LowerFirst(std::string text)
{
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}
