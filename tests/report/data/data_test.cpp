// The JSON and the CSV on results put together by hand: the figures as
// printed, names as valid text, the statuses as the table names them, and
// the CSV's columns one table for the header and every row.

#include "base/AudioStatus.h"
#include "data/CsvTable.h"
#include "data/CsvWriter.h"
#include "data/JsonDocument.h"
#include "page/HtmlPage.h"
#include "support/ProcessLocale.h"
#include "support/Render.h"
#include "support/SyntheticReport.h"
#include "support/Targets.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using synthetic::kRun;

// Renders three files, one silent, one too loud and one that can't be measured, and reads the JSON
// back through a parser, so that the checks see values and not the text's layout.
TEST(Json, FiguresAsPrintedAndNamesAsValidText)
{
    // The byte 0xFF never occurs in valid UTF-8, and JSON text must be valid, so the name is
    // expected back with U+FFFD in its place. The '.' ends the hex escape; a hex digit there would
    // be taken into it.
    FileReport silent = synthetic::Programme("silence \xff.wav", 50, -23.0, 0.0, -3.0, 0, -3.0);
    silent.integrated = -std::numeric_limits<double>::infinity();
    silent.maxTruePeak = -std::numeric_limits<float>::infinity();
    // The quote, the backslash and the newline must each be escaped in a JSON string; the parsed
    // name has to equal this one exactly.
    const FileReport loud = synthetic::Programme("a\"b\\c\n.wav", 900, -20.1, 6.0, -1.2, 400, -0.3);
    const std::vector<FileReport> files = {silent, loud,
                                           synthetic::Unmeasurable("gone.wav", kAudioFileErr_NoSuchFile)};
    synthetic::Report held(files, synthetic::EbuTarget(), kRun);
    ReportContents& contents = held.contents();
    // contents is a reference into held, so this changes what both writers print below. The
    // version is set here so that the check on it has a known value.
    contents.run = {"9.9", 0, "", {}, {}};
    const nlohmann::json report = nlohmann::json::parse(RenderJson(contents, false));
    EXPECT_EQ(report["version"], "9.9");
    EXPECT_EQ(report["target"]["integrated_lufs"], -23.0);
    // The silent file was measured and counts as a fail beside the loud one; the file that is
    // missing counts only as not measured.
    EXPECT_EQ(report["counts"]["fail"], 2);
    EXPECT_EQ(report["counts"]["not_measured"], 1);
    const auto& entries = report["files"];
    EXPECT_EQ(entries[0]["path"], "silence \uFFFD.wav");
    // JSON has no infinity, so a level of minus infinity is written as null. The silent flag is
    // what tells this null from that of a file not measured, whose own silent is null too.
    EXPECT_EQ(entries[0]["integrated_lufs"], nullptr);
    EXPECT_EQ(entries[0]["silent"], true);
    EXPECT_EQ(entries[0]["too_short"], false);
    EXPECT_EQ(entries[0]["max_true_peak_dbtp"], nullptr);
    EXPECT_EQ(entries[0]["max_true_peak_seconds"], nullptr);
    // No finite gain brings silence to the target.
    EXPECT_EQ(entries[0]["gain_db"], nullptr);
    EXPECT_EQ(entries[1]["name"], "a\"b\\c\n.wav");
    // The comparison is of doubles, exactly. A float's -0.3 widened to a double is about
    // -0.30000001 and would not equal the literal below, so a figure passes only when written as
    // its printed tenth.
    EXPECT_EQ(entries[1]["integrated_lufs"], -20.1);
    EXPECT_EQ(entries[1]["max_true_peak_dbtp"], -0.3);
    // The peak was put at step 400, and a step is a tenth of a second: 40.0 s.
    EXPECT_EQ(entries[1]["max_true_peak_seconds"], 40.0);
    EXPECT_EQ(entries[1]["verdict"], "fail");
    // Words in data carry the minus a script greps for; the page keeps the
    // true sign.
    EXPECT_EQ(entries[1]["reasons"][1], "true peak -0.3 dBTP at 00:40.0: above -1.0 dBTP, 1 over");
    // -20.1 less the target of -23.0 is 2.9 LU, well beyond the 0.5 allowed.
    EXPECT_EQ(entries[1]["criteria"][0]["words"],
              "-20.1 LUFS: 2.9 LU above the target, outside \u00b10.5 LU");
    // Searches the whole text for U+2212, the typographic minus, so one in any field fails; the
    // line after looks for that very sign in the page.
    EXPECT_EQ(RenderJson(contents, false).find("\u2212"), std::string::npos);
    EXPECT_NE(RenderHtml(contents).find("<span class=\"il\">\u221220.1</span>"), std::string::npos);
    EXPECT_EQ(entries[2]["measured"], false);
    EXPECT_EQ(entries[2]["reasons"][0], "no such file");
    EXPECT_EQ(entries[2]["status"], kAudioFileErr_NoSuchFile);
    EXPECT_EQ(entries[2]["status_name"], "no_such_file");
    EXPECT_EQ(entries[2]["integrated_lufs"], nullptr);
    EXPECT_EQ(entries[2]["silent"], nullptr);
}

// A level of -0.04 is 0.0 to a tenth, never -0.0, wherever the JSON has
// one: the figures, the channels' peaks, the criteria, the overs, the series.
TEST(Json, NoMinusZero)
{
    // Puts -0.04 at step 10 as the file's peak; the lines below set the same level in the fields
    // that the other parts of the JSON are checked for.
    FileReport file = synthetic::Programme("near.wav", 50, -23.0, 0.0, -3.0, 10, -0.04);
    file.maxTruePeak = -0.04f;
    file.channelPeaks = {-0.04, -3.0};
    file.steps[3].momentary = -0.04;
    synthetic::Report held({file}, synthetic::EbuTarget(), kRun);
    // The series is read below, so it is asked for with true. The entry is const, and a const
    // json's [] requires the key to be there: it does not add a null for a missing one.
    const nlohmann::json entry = nlohmann::json::parse(RenderJson(held.contents(), true))["files"][0];
    const auto plainZero = [](const nlohmann::json& value) {
        // -0.0 == 0.0 is true, so comparing alone would let a minus zero through; the sign bit
        // tells the two apart.
        return value.is_number() && value.get<double>() == 0.0 && !std::signbit(value.get<double>());
    };
    EXPECT_TRUE(plainZero(entry["max_true_peak_dbtp"])) << entry["max_true_peak_dbtp"];
    EXPECT_TRUE(plainZero(entry["channel_true_peaks_dbtp"][0])) << entry["channel_true_peaks_dbtp"];
    // The place of a criterion in the list is not fixed: the loud file of the test above has its
    // loudness first, while here, with loudness on target, the true peak leads. Checking the name
    // makes sure the value below is the right one.
    ASSERT_EQ(entry["criteria"][0]["name"], "true_peak");
    EXPECT_TRUE(plainZero(entry["criteria"][0]["value"])) << entry["criteria"][0];
    // -0.04 is above the limit of -1.0 dBTP, so there must be an over; without one, the [0] below
    // would have nothing to read.
    ASSERT_FALSE(entry["overs"].empty());
    EXPECT_TRUE(plainZero(entry["overs"][0]["peak_dbtp"])) << entry["overs"][0];
    // Index 3 is the step whose momentary level was set above; index 10, below, is the step given
    // to Programme for the peak.
    EXPECT_TRUE(plainZero(entry["series"]["momentary_lufs"][3])) << entry["series"]["momentary_lufs"][3];
    EXPECT_TRUE(plainZero(entry["series"]["true_peak_dbtp"][10])) << entry["series"]["true_peak_dbtp"][10];
}

// The schema names the statuses as the status table does, and "failed" for
// any other.
TEST(Json, TheSchemaNamesEveryStatus)
{
    std::ifstream in(QUORL_SCHEMA_PATH);
    const nlohmann::json schema = nlohmann::json::parse(in);
    // Sets, so that the order of the schema's list doesn't matter. The comparison at the end works
    // both ways: a status added to the table but not to the schema fails, and so does a name left
    // in the schema alone.
    std::set<std::string> named;
    for (const auto& name : schema["definitions"]["file"]["properties"]["status_name"]["enum"]) {
        named.insert(name.get<std::string>());
    }
    std::set<std::string> table = {"failed"};
    for (const StatusEntry& entry : kStatusTable) {
        table.insert(entry.name);
    }
    EXPECT_EQ(named, table);
}

// The CSV's lines, each as its fields: quoted ones unquoted, their quotes
// undoubled, as RFC 4180 has them.
std::vector<std::vector<std::string>> Lines(const std::string& csv)
{
    // Reads a character at a time, with quoted as the only state: inside quotes, commas and line
    // ends are plain text. Only the comma separates, so this can't split the semicolon style.
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            // Must be tested before the lone quote, or the first of a pair would end the field. In
            // "say ""hi""" each pair gives one quote, and the last, with none after it, closes the
            // field: say "hi".
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
            lines.push_back(fields);
            // A new row starts with one empty field, since even a row without commas has one;
            // fields.back() relies on it.
            fields.assign(1, "");
            ++i;
        } else {
            fields.back() += c;
        }
    }
    // After a final CR LF just the fresh empty field is left. Text left over here is a row that
    // was never ended, and it is not among the lines returned.
    EXPECT_TRUE(fields.size() == 1 && fields[0].empty()) << "the last line ends in CR LF";
    return lines;
}

// The field of line (from 1, after the header) in the column called name;
// a failure, and no field, where there is no such column or line.
std::string Field(const std::vector<std::vector<std::string>>& lines, std::size_t line, const char* name)
{
    if (lines.empty() || line >= lines.size()) {
        ADD_FAILURE() << "no line " << line;
        return "";
    }
    const std::vector<std::string>& header = lines[0];
    const auto at = std::find(header.begin(), header.end(), name);
    // For a name not found this is the header's size; the test of at below turns it away before it
    // is used as an index.
    const auto column = static_cast<std::size_t>(at - header.begin());
    if (at == header.end() || column >= lines[line].size()) {
        // Returning "" alone would satisfy a check that expects an empty field, so the failure is
        // recorded here as well.
        ADD_FAILURE() << "no column " << name << " on line " << line;
        return "";
    }
    return lines[line][column];
}

// One table of columns writes the header, a file's row and a set's, so that
// every row has the header's fields in its order.
TEST(Csv, OneColumnTableForTheHeaderFilesAndSets)
{
    const std::vector<FileReport> files = {
        synthetic::Programme("takes/loud.wav", 600, -16.0, 1.0, -6.0, 0, -6.0),
        synthetic::Unmeasurable("takes/gone.wav", kAudioFileErr_NoSuchFile)};
    synthetic::Report held2(files, synthetic::EbuTarget(), kRun);
    ReportContents& contents = held2.contents();
    ASSERT_TRUE(held2.addSets({files[0].path, files[1].path}, SetGrouping::All));
    const auto lines = Lines(RenderCsv(contents, false));
    ASSERT_EQ(lines.size(), 4u) << "the header, two files, one set";
    // The identifying columns first, in order; each column once.
    const std::vector<std::string>& header = lines[0];
    const std::vector<std::string> first = {
        "kind",     "set",    "name",        "path",    "programme",        "files",
        "measured", "status", "status_name", "verdict", "failing_criteria", "reasons"};
    // Stops the test if the header is too short, as the range built next would run past its end.
    ASSERT_GE(header.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + static_cast<long>(first.size())),
              first);
    // A set drops repeats, so the sizes agree only if no column name comes twice.
    EXPECT_EQ(std::set<std::string>(header.begin(), header.end()).size(), header.size());
    const auto field = [&](std::size_t line, const char* name) { return Field(lines, line, name); };
    for (std::size_t line = 1; line < lines.size(); ++line) {
        EXPECT_EQ(lines[line].size(), header.size()) << "line " << line;
    }
    EXPECT_EQ(field(1, "kind"), "file");
    EXPECT_EQ(field(1, "set"), "takes");
    EXPECT_EQ(field(1, "name"), "loud.wav");
    EXPECT_EQ(field(1, "status_name"), "ok");
    EXPECT_EQ(field(1, "sample_rate_hz"), "48000");
    EXPECT_EQ(field(1, "integrated_lufs"), "-16.0");
    EXPECT_EQ(field(1, "too_short"), "false");
    EXPECT_EQ(field(2, "measured"), "false");
    EXPECT_EQ(field(2, "status"), std::to_string(kAudioFileErr_NoSuchFile));
    EXPECT_EQ(field(2, "status_name"), "no_such_file");
    EXPECT_EQ(field(2, "reasons"), "no such file");
    // A figure not measured is an empty field, not a zero that could be taken for a level.
    EXPECT_EQ(field(2, "integrated_lufs"), "");
    EXPECT_EQ(field(3, "kind"), "set");
    EXPECT_EQ(field(3, "name"), "takes");
    EXPECT_EQ(field(3, "path"), "");
    // Both members count as files, yet the duration below is that of the measured one alone: 600
    // steps of a tenth of a second, 60.000 s.
    EXPECT_EQ(field(3, "files"), "2");
    EXPECT_EQ(field(3, "status"), "");
    EXPECT_EQ(field(3, "duration_seconds"), "60.000");
    EXPECT_EQ(field(3, "sample_rate_hz"), "");
    char integrated[32];
    // The set's loudness is worked out when the set is added, so what is expected is taken from
    // the contents and printed to a tenth.
    std::snprintf(integrated, sizeof integrated, "%.1f", contents.sets[0].programme.integrated);
    EXPECT_EQ(field(3, "integrated_lufs"), integrated);
    EXPECT_NE(field(3, "reasons").find("; 1 of 2 files not measured, left out of its figures"),
              std::string::npos);
}

TEST(Csv, FieldsQuotedAndNumbersWithTheDecimalMarkOfTheStyle)
{
    // The two styles differ in separator as well as decimal mark: with a decimal comma the fields
    // are parted by semicolons, so -23,1 needs no quotes. For the same reason "a;b" is quoted in
    // one style only and "a,b" in the other.
    const struct {
        bool decimalComma;
        const char* row;
    } cases[] = {
        {false,
         "a;b,\"a,b\",\"say \"\"hi\"\"\",\" edge\",\"two\nlines\",-23.1,44100,,-1.25,-23.0,,true,\r\n"},
        {true, "\"a;b\";a,b;\"say \"\"hi\"\"\";\" edge\";\"two\nlines\";-23,1;44100;;-1,25;-23,0;;true;\r\n"},
    };
    for (const auto& c : cases) {
        CsvWriter csv(c.decimalComma);
        for (const char* text : {"a;b", "a,b", "say \"hi\"", " edge", "two\nlines"}) {
            csv.text(text);
        }
        csv.number(-23.14, 1);
        csv.number(44100.0, 0);
        // A missing value still takes its place as an empty field; otherwise the fields after it
        // would move a column to the left.
        csv.number(std::nullopt, 1);
        csv.shortest(-1.25);
        // The shortest form keeps a decimal for a whole number: -23.0, not -23.
        csv.shortest(-23.0);
        csv.shortest(std::nullopt);
        csv.flag(true);
        // The last field is empty too, so the row ends in a separator followed by CR LF.
        csv.flag(std::nullopt);
        csv.endRow();
        EXPECT_EQ(csv.contents(), c.row) << c.decimalComma;
    }
}

// The CSV writes each figure with its own decimals: the judged tenths, the
// gains and peaks to a hundredth, the magnitudes to six places.
TEST(Csv, HundredthsAndMagnitudesBesideTheTenths)
{
    FileReport file = synthetic::Programme("a.wav", 100, -23.0, 1.0, -3.0, 0, -3.0);
    // The rounded and unrounded figures give different gains to the target of -23.0: 0.5 from
    // -23.5, and 0.456, printed 0.46, from -23.456. A column that used the wrong one would show.
    file.integrated = -23.5;
    file.unroundedIntegrated = -23.456;
    // 20 log10 of 0.5 is -6.02 and of 0.25 is -12.04. The peak of -3.0 given above is left to
    // disagree, so the -6.02 can only come from the magnitude.
    file.truePeakLinear = 0.5f;
    file.samplePeakLinear = 0.25f;
    synthetic::Report held5({file}, synthetic::EbuTarget(), kRun);
    const std::string csv = RenderCsv(held5.contents(), false);
    const auto lines = Lines(csv);
    ASSERT_EQ(lines.size(), 2u) << "the header and the file";
    ASSERT_EQ(lines[0].size(), lines[1].size());
    const auto cell = [&](const char* name) { return Field(lines, 1, name); };
    EXPECT_EQ(cell("gain_db"), "0.5");
    EXPECT_EQ(cell("gain_db_hundredths"), "0.46");
    EXPECT_EQ(cell("max_true_peak_dbtp_hundredths"), "-6.02");
    EXPECT_EQ(cell("max_true_peak_linear"), "0.500000");
    EXPECT_EQ(cell("max_sample_peak_dbfs"), "-12.0");
    EXPECT_EQ(cell("max_sample_peak_dbfs_hundredths"), "-12.04");
    EXPECT_EQ(cell("max_sample_peak_linear"), "0.250000");
}

TEST(Json, ASetNamesTheFileOfItsLoudestPeakWhereItHasOne)
{
    // Files of a minute; the hot one peaks 30 s in, a silent one nowhere.
    const FileReport quiet = synthetic::Programme("takes/quiet.wav", 600, -23.0, 1.0, -6.0, 0, -6.0);
    const FileReport hot = synthetic::Programme("takes/hot.wav", 600, -23.0, 1.0, -6.0, 300, -0.5);
    const auto silent = [](const std::string& path) {
        const double none = -std::numeric_limits<double>::infinity();
        FileReport file = synthetic::Programme(path, 600, none, 0.0, none, 0, none);
        file.range = 0.0;
        return file;
    };
    const struct {
        // The order of the files matters: a set's seconds run on from one file to the next. The
        // hot file peaks at 30.0 when first, but at 60 + 30 = 90.0 after another file of a minute,
        // silent or not.
        std::vector<FileReport> files;
        std::optional<std::string> loudest;  // none for null
        std::optional<double> seconds;
    } cases[] = {
        {{silent("takes/one.wav"), silent("takes/two.wav")}, std::nullopt, std::nullopt},
        {{silent("takes/one.wav")}, std::nullopt, std::nullopt},
        {{silent("takes/one.wav"), hot}, "takes/hot.wav", 90.0},
        {{quiet, hot}, "takes/hot.wav", 90.0},
        {{hot, quiet}, "takes/hot.wav", 30.0},
    };
    for (const auto& c : cases) {
        synthetic::Report held3(c.files, synthetic::EbuTarget(), kRun);
        ReportContents& contents = held3.contents();
        std::vector<std::string> paths;
        for (const FileReport& file : c.files) {
            paths.push_back(file.path);
        }
        // The set is read as sets[0] below, so the test can't go on without it.
        ASSERT_TRUE(held3.addSets(paths, SetGrouping::All));
        const nlohmann::json set = nlohmann::json::parse(RenderJson(contents, false))["sets"][0];
        const std::string name = paths.front() + " and " + std::to_string(paths.size() - 1) + " more";
        EXPECT_EQ(set["max_true_peak_file"], c.loudest ? nlohmann::json(*c.loudest) : nlohmann::json(nullptr))
            << name;
        EXPECT_EQ(set["max_true_peak_seconds"],
                  c.seconds ? nlohmann::json(*c.seconds) : nlohmann::json(nullptr))
            << name;
    }
}

TEST(Writers, TheSameReportUnderADecimalCommaLocale)
{
    // A file at 44.1 kHz peaking at +0.6 dBTP, and one of them as a set.
    FileReport hot = synthetic::Programme("takes/hot.wav", 600, -23.0, 1.0, -6.0, 300, 0.6);
    // A rate that isn't a whole number of kHz, so that the page has a decimal mark to get wrong
    // here too.
    hot.format.sampleRate = 44100.0;
    synthetic::Report held4({hot}, synthetic::EbuTarget(), kRun);
    ReportContents& contents = held4.contents();
    ASSERT_TRUE(held4.addSets({hot.path}, SetGrouping::All));
    // All three are rendered before the locale changes and serve as what is expected after it. The
    // searches below make sure that the page does hold figures with decimals.
    const std::string html = RenderHtml(contents);
    const std::string json = RenderJson(contents, true);
    const std::string csv = RenderCsv(contents, false);
    EXPECT_NE(html.find("<td class=\"tp\" data-label=\"MAXTP\">+0.6</td>"), std::string::npos);
    EXPECT_NE(html.find("<dd>44.1 kHz</dd>"), std::string::npos);
    EXPECT_NE(html.find(" x1=\"78.00\" x2=\"940.00\""), std::string::npos) << "the drawing's coordinates";
    {
        // Whatever calls setlocale(LC_ALL, ""), in a German user's session.
        const ProcessLocale german("de_DE.UTF-8");
        ASSERT_TRUE(german.set()) << "scripts/install-deps --test makes the locale";
        char probe[8];
        // snprintf follows the process's locale. If it still wrote a point, the comparisons below
        // would hold whatever the writers did, so the test stops here instead.
        std::snprintf(probe, sizeof probe, "%.1f", 0.6);
        ASSERT_STREQ(probe, "0,6") << "the locale writes a decimal comma";
        EXPECT_EQ(RenderHtml(contents), html);
        EXPECT_EQ(RenderJson(contents, true), json);
        EXPECT_EQ(RenderCsv(contents, false), csv);
    }
}

TEST(Writers, ALibrarysPageUnderADecimalCommaLocale)
{
    std::vector<FileReport> files;
    // The bound is included: 101 files, take0 to take100.
    for (std::size_t i = 0; i <= 100; ++i) {
        files.push_back(
            synthetic::Programme("take" + std::to_string(i) + ".wav", 50, -23.4, 1.0, -6.0, 0, -6.0));
    }
    synthetic::Report report(files, synthetic::EbuTarget(), kRun);
    const std::string html = RenderHtml(report.contents());
    EXPECT_NE(html.find("<td class=\"il\" data-label=\"IL\" data-value=\"-23.4\">"), std::string::npos)
        << "the script sorts by the figure, with a point";
    const ProcessLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.set()) << "scripts/install-deps --test makes the locale";
    // The same contents rendered again, compared whole, so a comma in any figure of the page fails
    // and not just one in the cell looked for above.
    EXPECT_EQ(RenderHtml(report.contents()), html);
}

}  // namespace
