// The report's words: levels, clocks and times as a reader sees them, and
// text made valid UTF-8.

#include "text/Utf8.h"
#include "text/Words.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <utility>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Utf8, InvalidBytesBecomeReplacementCharacters)
{
    // Each byte that belongs to no valid sequence becomes its own U+FFFD, so a refused four-byte
    // sequence gives four of them. A \x escape takes in all the hex digits after it, so the letter
    // that follows one here is z, which ends the escape.
    const std::pair<std::string, std::string> cases[] = {
        {"plain.wav", "plain.wav"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
        {"\xff\xfe", "\uFFFD\uFFFD"},
        {"a\x80z", "a\uFFFDz"},                            // stray continuation
        {"\xc0\xaf", "\uFFFD\uFFFD"},                      // overlong '/'
        {"\xe0\x80\xaf", "\uFFFD\uFFFD\uFFFD"},            // overlong, three bytes
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xe2\x82", "\uFFFD\uFFFD"},                      // cut short
        {"\xe2\x82z", "\uFFFD\uFFFDz"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(ValidUtf8(bytes), text);
    }
}

TEST(Words, LevelsAndClocks)
{
    // Level rounds to one decimal, an exact half to even (1.25 gives 1.2), and a value that rounds
    // to zero loses its sign. Limit keeps a second decimal where there is one, and Fixed writes a
    // plain hyphen instead of U+2212.
    EXPECT_EQ(Level(-23.04), "\u221223.0");
    EXPECT_EQ(Level(-0.04), "0.0");
    EXPECT_EQ(Level(1.25, true), "+1.2");
    EXPECT_EQ(Level(0.0, true), "0.0");
    EXPECT_EQ(Level(-kInf), "\u2212inf");
    EXPECT_EQ(Limit(-1.0, true), "\u22121.0");
    EXPECT_EQ(Limit(-1.25, true), "\u22121.25");
    EXPECT_EQ(Limit(0.25, true), "+0.25");
    EXPECT_EQ(Limit(0.5), "0.5");
    EXPECT_EQ(Fixed(-23.04, 1), "-23.0");
    EXPECT_EQ(Fixed(78.0, 2), "78.00");
    EXPECT_EQ(Fixed(0.125, 2), "0.12") << "an exact half, to even as printf rounds it";
    EXPECT_EQ(Trimmed(" \t-6.54 dB\r\n"), "-6.54 dB");
    EXPECT_EQ(Trimmed("a b"), "a b");
    EXPECT_EQ(Trimmed(" \n "), "");
    EXPECT_EQ(Trimmed(""), "");
    EXPECT_EQ(KiloHertz(44100.0), "44.1 kHz");
    EXPECT_EQ(KiloHertz(48000.0), "48 kHz");
    EXPECT_EQ(KiloHertz(11025.0), "11.025 kHz");
    EXPECT_EQ(KiloHertz(1234567.0), "1234.57 kHz");
    EXPECT_EQ(Clock(0.0), "00:00.0");
    EXPECT_EQ(Clock(133.44), "02:13.4");
    // Rounding comes before the split into fields: 3599.96 becomes 3600.0 and so a full hour, not
    // 59:60.0.
    EXPECT_EQ(Clock(3599.96), "1:00:00.0");
    EXPECT_EQ(Clock(36000.0 + 62.5), "10:01:02.5");
    EXPECT_EQ(Clock(kInf), "--:--.-");
    EXPECT_EQ(ClockUp(12.05), "00:12.1");
    // 0.1 * 3 is a hair above 0.3 in binary; rounding up must not turn that into 0.4.
    EXPECT_EQ(ClockUp(0.1 * 3), "00:00.3");
    EXPECT_EQ(ClockUp(40.3), "00:40.3");
    EXPECT_EQ(TickLabel(130.0, false), "02:10");
    EXPECT_EQ(TickLabel(130.0, true), "0:02:10");
}

TEST(Words, IsoTimesWithTheirOffset)
{
    const std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
    // Keeps an unset TZ apart from an empty one, which the saved string alone cannot do.
    const bool hadZone = std::getenv("TZ") != nullptr;
    // POSIX zones count westward, so CET-1 is an hour ahead of UTC and NST3:30 falls on the day
    // before.
    const std::pair<const char*, const char*> zones[] = {
        {"UTC0", "2026-06-21T00:00:00+00:00"},
        {"CET-1", "2026-06-21T01:00:00+01:00"},
        {"IST-5:30", "2026-06-21T05:30:00+05:30"},
        {"NST3:30", "2026-06-20T20:30:00-03:30"},
    };
    for (const auto& [zone, text] : zones) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        EXPECT_EQ(IsoTime(1'782'000'000), text) << zone;
    }
    // The zone belongs to the whole process, so it is put back for the tests that follow.
    if (hadZone) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace
