// Figures and times as the report writes them for a reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// value with one decimal and a true minus sign (U+2212) when negative:
// "−23.0", "0.4", "+1.5" with plus; "−inf" for minus infinity.
std::string Level(double value, bool withPlus = false);

// A limit or a target as it was given: as Level writes it where it is a
// whole tenth, else with the decimals it has, so that a limit of -1.25 is
// not read as the -1.2 judged above it: "−1.0", "−1.25", "±0.25".
std::string Limit(double value, bool withPlus = false);

// value with two decimals, as Level has one: "−6.54", "+12.00" with plus.
std::string LevelInHundredths(double value, bool withPlus = false);

// value with decimals digits after the point, which is a point whatever
// the process's locale (printf's follows LC_NUMERIC): "-23.04" to one
// decimal is "-23.0".
std::string Fixed(double value, int decimals);

// value in at most digits significant digits, with no trailing zeros, and a
// point whatever the locale: 29.97 at 4 digits for 30000/1001, 44.1, 48.
std::string Shortest(double value, int digits);

// A sample rate in Hz as kHz, as %g writes it but with a point whatever the
// locale: "44.1 kHz", "48 kHz".
std::string KiloHertz(double rate);

// value rounded to a tenth, as every figure of the report is judged and
// written; infinities and nan as they are.
double Tenths(double value);

// value rounded to a hundredth, as gains and peaks are given to scripts
// beside the tenths they are judged in.
double Hundredths(double value);

// words with each true minus sign as ASCII's hyphen-minus, as data writes a
// number, so that a script finds "-23.0" in them: "−23.0 LUFS" is
// "-23.0 LUFS". The page keeps the true sign.
std::string AsciiMinus(const std::string& words);

// A time in the programme, to a tenth of a second: "02:13.4", or
// "1:02:13.4" from an hour on.
std::string Clock(double seconds);

// The end of a stretch, to the tenth of a second at or after it, so that a
// stretch never reads shorter than it is: 12.05 s is "00:12.1".
std::string ClockUp(double seconds);

// A whole-second tick label: "02:10", or "1:02:10" when hours is set.
std::string TickLabel(double seconds, bool hours);

// A moment as ISO 8601 in local time with its offset from UTC:
// "2026-12-21T14:05:09+01:00".
std::string IsoTime(std::int64_t secondsSince1970);

// "1 over", "3 overs": count and its noun.
std::string Counted(std::size_t count, const char* one, const char* many);

// text without the white space at either end: " -6.54 dB\n" is "-6.54 dB".
std::string Trimmed(const std::string& text);

// text with its first letter in upper or in lower case (ASCII).
std::string UpperFirst(std::string text);
std::string LowerFirst(std::string text);
