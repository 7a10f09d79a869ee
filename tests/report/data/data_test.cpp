// The JSON and the CSV on results put together by hand: the figures as
// printed, names as valid text, the statuses as the table names them, and
// the CSV's columns one table for the header and every row.

#include "base/AudioStatus.h"
#include "data/CsvTable.h"
#include "data/JsonDocument.h"
#include "measure/SetMeasurement.h"
#include "support/SyntheticReport.h"
#include "support/Targets.h"
#include "verdict/Judge.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using synthetic::Contents;

TEST(Json, FiguresAsPrintedAndNamesAsValidText)
{
    FileReport silent = synthetic::Programme("silence \xff.wav", 50, -23.0, 0.0, -3.0, 0, -3.0);
    silent.integrated = -std::numeric_limits<double>::infinity();
    silent.maxTruePeak = -std::numeric_limits<float>::infinity();
    const FileReport loud = synthetic::Programme("a\"b\\c\n.wav", 900, -20.1, 6.0, -1.2, 400, -0.3);
    const std::vector<FileReport> files = {silent, loud,
                                           synthetic::Unmeasurable("gone.wav", kAudioFileErr_NoSuchFile)};
    ReportContents contents = Contents(files, synthetic::EbuTarget());
    contents.run = {"9.9", 0, ""};
    const nlohmann::json report = nlohmann::json::parse(RenderJson(contents, false));
    EXPECT_EQ(report["version"], "9.9");
    EXPECT_EQ(report["target"]["integrated_lufs"], -23.0);
    EXPECT_EQ(report["counts"]["fail"], 2);
    EXPECT_EQ(report["counts"]["not_measured"], 1);
    const auto& entries = report["files"];
    EXPECT_EQ(entries[0]["path"], "silence \uFFFD.wav");
    EXPECT_EQ(entries[0]["integrated_lufs"], nullptr);
    EXPECT_EQ(entries[0]["silent"], true);
    EXPECT_EQ(entries[0]["too_short"], false);
    EXPECT_EQ(entries[0]["max_true_peak_dbtp"], nullptr);
    EXPECT_EQ(entries[0]["max_true_peak_seconds"], nullptr);
    EXPECT_EQ(entries[0]["gain_db"], nullptr);
    EXPECT_EQ(entries[1]["name"], "a\"b\\c\n.wav");
    EXPECT_EQ(entries[1]["integrated_lufs"], -20.1);
    EXPECT_EQ(entries[1]["max_true_peak_dbtp"], -0.3);
    EXPECT_EQ(entries[1]["max_true_peak_seconds"], 40.0);
    EXPECT_EQ(entries[1]["verdict"], "fail");
    EXPECT_EQ(entries[1]["reasons"][1], "true peak \u22120.3 dBTP at 00:40.0: above \u22121.0 dBTP, 1 over");
    EXPECT_EQ(entries[2]["measured"], false);
    EXPECT_EQ(entries[2]["reasons"][0], "no such file");
    EXPECT_EQ(entries[2]["status"], kAudioFileErr_NoSuchFile);
    EXPECT_EQ(entries[2]["status_name"], "no_such_file");
    EXPECT_EQ(entries[2]["integrated_lufs"], nullptr);
    EXPECT_EQ(entries[2]["silent"], nullptr);
}

// The schema names the statuses as the status table does, and "failed" for
// any other.
TEST(Json, TheSchemaNamesEveryStatus)
{
    std::ifstream in(QUORL_SCHEMA_PATH);
    const nlohmann::json schema = nlohmann::json::parse(in);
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
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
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
            fields.assign(1, "");
            ++i;
        } else {
            fields.back() += c;
        }
    }
    EXPECT_TRUE(fields.size() == 1 && fields[0].empty()) << "the last line ends in CR LF";
    return lines;
}

// One table of columns writes the header, a file's row and a set's, so that
// every row has the header's fields in its order.
TEST(Csv, OneColumnTableForTheHeaderFilesAndSets)
{
    const std::vector<FileReport> files = {
        synthetic::Programme("takes/loud.wav", 600, -16.0, 1.0, -6.0, 0, -6.0),
        synthetic::Unmeasurable("takes/gone.wav", kAudioFileErr_NoSuchFile)};
    ReportContents contents = Contents(files, synthetic::EbuTarget());
    contents.sets = GroupSets({files[0].path, files[1].path}, SetGrouping::All);
    ASSERT_TRUE(MeasureSet(contents.files, &contents.sets[0]));
    contents.setVerdicts.push_back(JudgeSet(contents.sets[0], contents.files, synthetic::EbuTarget()));
    const auto lines = Lines(RenderCsv(contents));
    ASSERT_EQ(lines.size(), 4u) << "the header, two files, one set";
    const std::vector<std::string> header = {"kind",
                                             "set",
                                             "name",
                                             "path",
                                             "files",
                                             "measured",
                                             "status",
                                             "status_name",
                                             "verdict",
                                             "failing_criteria",
                                             "reasons",
                                             "duration_seconds",
                                             "sample_rate_hz",
                                             "channels",
                                             "integrated_lufs",
                                             "range_lu",
                                             "max_true_peak_dbtp",
                                             "max_true_peak_seconds",
                                             "max_momentary_lufs",
                                             "max_momentary_seconds",
                                             "max_short_term_lufs",
                                             "max_short_term_seconds",
                                             "range_low_lufs",
                                             "range_high_lufs",
                                             "gain_db",
                                             "true_peak_after_gain_dbtp",
                                             "silent",
                                             "too_short",
                                             "true_peak_after_gain_above_limit"};
    EXPECT_EQ(lines[0], header);
    const auto field = [&](std::size_t line, const char* name) {
        const auto column = std::find(header.begin(), header.end(), name) - header.begin();
        return lines[line][static_cast<std::size_t>(column)];
    };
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
    EXPECT_EQ(field(2, "integrated_lufs"), "");
    EXPECT_EQ(field(3, "kind"), "set");
    EXPECT_EQ(field(3, "name"), "takes");
    EXPECT_EQ(field(3, "path"), "");
    EXPECT_EQ(field(3, "files"), "2");
    EXPECT_EQ(field(3, "status"), "");
    EXPECT_EQ(field(3, "duration_seconds"), "60.000");
    EXPECT_EQ(field(3, "sample_rate_hz"), "");
    char integrated[32];
    std::snprintf(integrated, sizeof integrated, "%.1f", contents.sets[0].programme.integrated);
    EXPECT_EQ(field(3, "integrated_lufs"), integrated);
    EXPECT_NE(field(3, "reasons").find("; 1 of 2 files not measured, left out of its figures"),
              std::string::npos);
}

}  // namespace
