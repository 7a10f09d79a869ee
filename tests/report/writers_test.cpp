// The report's writers on results put together by hand: the envelope that
// keeps long curves small, escaping, the timeline, the HTML and the JSON.

#include "Envelope.h"
#include "Escape.h"
#include "HtmlReport.h"
#include "JsonReport.h"
#include "SyntheticReport.h"
#include "Timeline.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <regex>

namespace {

const RunInfo kRun{"test", 1'782'000'000, ""};

ReportContents Contents(const std::vector<FileReport>& files, const Target& target)
{
    ReportContents contents{files, {}, {}, {}, target, kRun};
    for (const FileReport& file : files) {
        contents.verdicts.push_back(Judge(file, target));
    }
    return contents;
}

std::vector<LoudnessStep> RandomSteps(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> level(-25.0, 6.0);
    std::vector<LoudnessStep> steps(count);
    for (LoudnessStep& step : steps) {
        step = {level(random), level(random)};
    }
    return steps;
}

TEST(Envelope, KeepsEveryPeakAndDipWithinThePointBudget)
{
    for (const std::size_t count : {1u, 7u, 2000u, 2001u, 4001u, 36000u, 360000u}) {
        const std::vector<LoudnessStep> steps = RandomSteps(count, static_cast<unsigned>(count));
        const std::vector<CurvePoint> points = Envelope(steps, &LoudnessStep::shortTerm, 2000);
        ASSERT_LE(points.size(), 2000u) << count;
        if (count <= 2000) {
            EXPECT_EQ(points.size(), count);
        }
        EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                                   [](const CurvePoint& a, const CurvePoint& b) { return a.step < b.step; }));
        for (const CurvePoint& point : points) {
            EXPECT_EQ(point.value, steps[point.step].shortTerm);
        }
        // Every step's value lies within the lowest and highest point drawn
        // over the stretch of the curve that covers it.
        for (std::size_t i = 0, p = 0; i < count; ++i) {
            while (p + 1 < points.size() && points[p + 1].step <= i) {
                ++p;
            }
            const std::size_t from = p > 0 ? p - 1 : 0;
            const std::size_t to = std::min(p + 2, points.size() - 1);
            double low = points[from].value;
            double high = low;
            for (std::size_t k = from; k <= to; ++k) {
                low = std::min(low, points[k].value);
                high = std::max(high, points[k].value);
            }
            ASSERT_GE(steps[i].shortTerm, low) << count << " step " << i;
            ASSERT_LE(steps[i].shortTerm, high) << count << " step " << i;
        }
    }
}

TEST(Escape, InvalidUtf8BecomesReplacementCharacters)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain.wav", "plain.wav"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
        {"\xff\xfe", "\uFFFD\uFFFD"},
        {"a\x80z", "a\uFFFDz"},                        // stray continuation
        {"\xc0\xaf", "\uFFFD\uFFFD"},                  // overlong '/'
        {"\xe0\x80\xaf", "\uFFFD\uFFFD\uFFFD"},        // overlong, three bytes
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},        // a surrogate
        {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xe2\x82", "\uFFFD\uFFFD"},                  // cut short
        {"\xe2\x82z", "\uFFFD\uFFFDz"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(ValidUtf8(bytes), text);
    }
    EXPECT_EQ(EscapeHtml("<a href=\"x\">&'</a>\x01\x7f\t"),
              "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;\uFFFD\uFFFD\t");
}

TEST(Timeline, TenHoursStaySmall)
{
    const FileReport night = synthetic::Programme("night.flac", 10 * 36000, -24.0, 8.0, -4.0, 250000, 0.4);
    const std::vector<Verdict> verdicts = {Judge(night, EbuTarget())};
    const std::string svg = TimelineSvg(night, verdicts[0], EbuTarget());
    for (const char* curve : {"momentary", "short-term"}) {
        const std::string start = std::string("class=\"") + curve + "\" points=\"";
        const auto begin = svg.find(start);
        ASSERT_NE(begin, std::string::npos) << curve;
        const auto from = begin + start.size();
        const std::string points = svg.substr(from, svg.find('"', from) - from);
        EXPECT_LE(std::count(points.begin(), points.end(), ','), 2000) << curve;
        EXPECT_GT(std::count(points.begin(), points.end(), ','), 1000) << curve;
    }
    EXPECT_LT(RenderHtml(Contents({night}, EbuTarget())).size(), 200'000u);
    EXPECT_NE(svg.find("10:00:00"), std::string::npos) << "the axis reads h:mm:ss";
}

TEST(Timeline, MarksOnlyWhereThePeakIsAboveTheMaximum)
{
    // Steps 400 to 402 reach -0.3 dBTP, the rest -1.2: one mark, 40.0 s to 40.3 s.
    const FileReport loud = synthetic::Programme("loud.wav", 900, -20.1, 6.0, -1.2, 400, -0.3);
    const std::string svg = TimelineSvg(loud, Judge(loud, EbuTarget()), EbuTarget());
    const auto marks = svg.find("<g class=\"peak-marks\">");
    ASSERT_NE(marks, std::string::npos);
    const std::string group = svg.substr(marks, svg.find("</g>", marks) - marks);
    const std::regex mark("<rect[^>]*><title>([^<]*)</title></rect>");
    ASSERT_EQ(std::distance(std::sregex_iterator(group.begin(), group.end(), mark), std::sregex_iterator()), 1);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(group, match, mark));
    EXPECT_EQ(match[1], "true peak \u22120.3 dBTP, above \u22121.0 dBTP, 00:40.0\u201300:40.3");
    std::string error;
    const Target lenient = *MakeTarget({.level = "ebu", .maxTruePeak = -0.3}, &error);
    const std::string quiet = TimelineSvg(loud, Judge(loud, lenient), lenient);
    EXPECT_NE(quiet.find("<g class=\"peak-marks\"></g>"), std::string::npos);
}

TEST(Html, NamesAreEscapedAndFilesLinked)
{
    const std::vector<FileReport> files = {
        synthetic::Programme("dir/<script>alert(1)</script> & \"q\" 'a'.wav", 50, -23.0, 1.0, -3.0, 0, -3.0),
        synthetic::Unmeasurable("bad\xff\xfe.wav", Unmeasured::NoSuchFile),
    };
    const std::string html = RenderHtml(Contents(files, EbuTarget()));
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;q&quot; &#39;a&#39;.wav"),
              std::string::npos);
    EXPECT_NE(html.find("bad\uFFFD\uFFFD.wav"), std::string::npos);
    EXPECT_EQ(ValidUtf8(html), html);
    EXPECT_NE(html.find("<a href=\"#file-1\">"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"#file-2\">"), std::string::npos);
    EXPECT_NE(html.find("id=\"file-2\""), std::string::npos);
    EXPECT_NE(html.find("<span class=\"outcome\">not measured</span>: no such file"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"il\">nan</td>"), std::string::npos);
}

TEST(Json, FiguresAsPrintedAndNamesAsValidText)
{
    FileReport silent = synthetic::Programme("silence \xff.wav", 50, -23.0, 0.0, -3.0, 0, -3.0);
    silent.integrated = -std::numeric_limits<double>::infinity();
    silent.maxTruePeak = -std::numeric_limits<float>::infinity();
    const FileReport loud = synthetic::Programme("a\"b\\c\n.wav", 900, -20.1, 6.0, -1.2, 400, -0.3);
    const std::vector<FileReport> files = {silent, loud, synthetic::Unmeasurable("gone.wav", Unmeasured::NoSuchFile)};
    ReportContents contents = Contents(files, EbuTarget());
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
    EXPECT_EQ(entries[2]["status_name"], "failed") << "the table of names knows no status -2";
    EXPECT_EQ(entries[2]["integrated_lufs"], nullptr);
    EXPECT_EQ(entries[2]["silent"], nullptr);
}

}  // namespace
