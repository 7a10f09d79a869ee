// What the command line prints, byte for byte: the table's header and rows,
// and the progress line.

#include "cli/ProgressLine.h"
#include "cli/Table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace {

// What print writes to standard output.
std::string Printed(const std::function<void()>& print)
{
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(file), STDOUT_FILENO);
    print();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(file);
    return text;
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TableTest, HeaderTitlesTheColumns)
{
    EXPECT_EQ(Printed(PrintHeader),
              "FILE                                       IL (LUFS)    LRA (LU)  MAXTP (dBTP)\n");
}

struct RowCase {
    const char* what;
    std::string name;
    double il;
    double lra;
    float tp;
    std::string line;
};

std::ostream& operator<<(std::ostream& out, const RowCase& c)
{
    return out << c.what;
}

class RowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowTest, PrintsTheNamePaddedAndTheFiguresSigned)
{
    const RowCase& c = GetParam();
    EXPECT_EQ(Printed([&] { PrintRow(c.name, c.il, c.lra, c.tp); }), c.line);
}

const std::string k40 = "forty-bytes-of-name-for-a-column-of-40.w";
const std::string kPad = std::string(35, ' ');  // after "a.wav"

INSTANTIATE_TEST_SUITE_P(
    Rows, RowTest,
    ::testing::Values(
        RowCase{"measured", "a.wav", -23.0, 7.2, -1.3f,
                "a.wav" + kPad + "       -23.0        +7.2          -1.3\n"},
        RowCase{"signed_zeros", "a.wav", 0.0, -0.0, -0.0f,
                "a.wav" + kPad + "        +0.0        -0.0          -0.0\n"},
        RowCase{"silence", "a.wav", -kInf, 0.0, -std::numeric_limits<float>::infinity(),
                "a.wav" + kPad + "        -inf        +0.0          -inf\n"},
        RowCase{"infinity_above", "a.wav", kInf, 0.0, std::numeric_limits<float>::infinity(),
                "a.wav" + kPad + "        +inf        +0.0          +inf\n"},
        RowCase{"nan_unsigned", "a.wav", kNan, -kNan, -std::numeric_limits<float>::quiet_NaN(),
                "a.wav" + kPad + "         nan         nan           nan\n"},
        RowCase{"name_of_40_bytes", k40, -9.0, 0.0, -6.0f, k40 + "        -9.0        +0.0          -6.0\n"},
        RowCase{"longer_name", k40 + "av", -9.0, 0.0, -6.0f,
                k40 + "av        -9.0        +0.0          -6.0\n"},
        RowCase{"width_in_bytes", "\xC3\xA9t\xC3\xA9.wav", -9.0, 0.0, -6.0f,
                "\xC3\xA9t\xC3\xA9.wav" + std::string(31, ' ') + "        -9.0        +0.0          -6.0\n"},
        RowCase{"empty_name", "", -9.0, 0.0, -6.0f,
                std::string(40, ' ') + "        -9.0        +0.0          -6.0\n"},
        RowCase{"three_digits", "a.wav", -150.5, 100.0, -100.0f,
                "a.wav" + kPad + "      -150.5      +100.0        -100.0\n"}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(ProgressLineTest, ShowsTheWholePercentAndMovesBackOverItself)
{
    struct Case {
        float percent;
        const char* shown;  // before "% \n" and the two sequences; null: nothing written
    };
    for (const Case c :
         {Case{0.0f, "  0"}, Case{8.7f, "  8"}, Case{99.9f, " 99"}, Case{100.0f, "100"}, Case{101.5f, "101"},
          Case{1234.5f, "1234"}, Case{-0.5f, "  0"}, Case{-3.7f, " -3"}, Case{2147483520.0f, "2147483520"},
          Case{2147483648.0f, nullptr}, Case{std::numeric_limits<float>::infinity(), nullptr},
          Case{-std::numeric_limits<float>::infinity(), nullptr},
          Case{std::numeric_limits<float>::quiet_NaN(), nullptr}}) {
        SCOPED_TRACE(c.percent);
        const std::string expected = c.shown ? std::string(c.shown) + "% \n\x1b[F\x1b[J" : "";
        EXPECT_EQ(Printed([&] { PrintProgress(c.percent); }), expected);
    }
}

}  // namespace
