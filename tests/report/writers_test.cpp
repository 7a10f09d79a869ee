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
#include <limits>
#include <random>
#include <regex>

namespace {

const RunInfo kRun{"test", 1'782'000'000, ""};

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

TEST(Envelope, RunsCoverEveryStepWithItsLowestHighestAndMean)
{
    for (const std::size_t count : {1u, 7u, 2000u, 2001u, 4001u, 36000u, 360000u}) {
        std::vector<LoudnessStep> steps = RandomSteps(count, static_cast<unsigned>(count));
        if (count > 10) {
            steps[count / 3].shortTerm = -std::numeric_limits<double>::infinity();
        }
        const std::vector<EnvelopeRun> runs = Envelope(steps, &LoudnessStep::shortTerm, 2000);
        ASSERT_EQ(runs.size(), std::min<std::size_t>(count, 2000)) << count;
        std::size_t next = 0;
        for (const EnvelopeRun& run : runs) {
            ASSERT_EQ(run.first, next) << count;
            ASSERT_GT(run.end, run.first) << count;
            double low = steps[run.first].shortTerm;
            double high = low;
            double power = 0.0;
            for (std::size_t i = run.first; i < run.end; ++i) {
                low = std::min(low, steps[i].shortTerm);
                high = std::max(high, steps[i].shortTerm);
                power += std::pow(10.0, steps[i].shortTerm / 10.0);
            }
            EXPECT_EQ(run.low, low);
            EXPECT_EQ(run.high, high);
            const double mean = 10.0 * std::log10(power / static_cast<double>(run.end - run.first));
            if (std::isinf(mean)) {
                EXPECT_EQ(run.mean, mean);
            } else {
                EXPECT_NEAR(run.mean, mean, 1e-9);
            }
            EXPECT_LE(run.low, run.mean);
            EXPECT_GE(run.high, run.mean);
            next = run.end;
        }
        EXPECT_EQ(next, count) << "the runs end with the series";
    }
    EXPECT_TRUE(Envelope({}, &LoudnessStep::shortTerm, 2000).empty());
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
    EXPECT_LT(RenderHtml({night}, verdicts, EbuTarget(), kRun).size(), 200'000u);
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
    const std::vector<Verdict> verdicts = {Judge(files[0], EbuTarget()), Judge(files[1], EbuTarget())};
    const std::string html = RenderHtml(files, verdicts, EbuTarget(), kRun);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;q&quot; &#39;a&#39;.wav"),
              std::string::npos);
    EXPECT_NE(html.find("bad\uFFFD\uFFFD.wav"), std::string::npos);
    EXPECT_EQ(ValidUtf8(html), html);
    EXPECT_NE(html.find("<a href=\"#file-1\">"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"#file-2\">"), std::string::npos);
    EXPECT_NE(html.find("id=\"file-2\""), std::string::npos);
    EXPECT_NE(html.find("<span class=\"outcome\">not measured</span>: no such file"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"il\" data-label=\"IL\">\u2013</td>"), std::string::npos)
        << "no figures for a file not measured";
}

TEST(Json, FiguresAsPrintedAndNamesAsValidText)
{
    FileReport silent = synthetic::Programme("silence \xff.wav", 50, -23.0, 0.0, -3.0, 0, -3.0);
    silent.integrated = -std::numeric_limits<double>::infinity();
    silent.maxTruePeak = -std::numeric_limits<float>::infinity();
    const FileReport loud = synthetic::Programme("a\"b\\c\n.wav", 900, -20.1, 6.0, -1.2, 400, -0.3);
    const std::vector<FileReport> files = {silent, loud, synthetic::Unmeasurable("gone.wav", Unmeasured::NoSuchFile)};
    std::vector<Verdict> verdicts;
    for (const FileReport& file : files) {
        verdicts.push_back(Judge(file, EbuTarget()));
    }
    const nlohmann::json report = nlohmann::json::parse(RenderJson(files, verdicts, EbuTarget(), {"9.9", 0, ""}));
    EXPECT_EQ(report["version"], "9.9");
    EXPECT_EQ(report["target"]["integrated_lufs"], -23.0);
    EXPECT_EQ(report["counts"]["fail"], 2);
    EXPECT_EQ(report["counts"]["not_measured"], 1);
    const auto& entries = report["files"];
    EXPECT_EQ(entries[0]["path"], "silence \uFFFD.wav");
    EXPECT_EQ(entries[0]["integrated_lufs"], "-inf");
    EXPECT_EQ(entries[0]["max_true_peak_dbtp"], "-inf");
    EXPECT_EQ(entries[1]["name"], "a\"b\\c\n.wav");
    EXPECT_EQ(entries[1]["integrated_lufs"], -20.1);
    EXPECT_EQ(entries[1]["max_true_peak_dbtp"], -0.3);
    EXPECT_EQ(entries[1]["max_true_peak_seconds"], 40.0);
    EXPECT_EQ(entries[1]["verdict"], "fail");
    EXPECT_EQ(entries[1]["reasons"][1], "true peak \u22120.3 dBTP at 00:40.0: above \u22121.0 dBTP, 1 over");
    EXPECT_EQ(entries[2]["measured"], false);
    EXPECT_EQ(entries[2]["reasons"][0], "no such file");
    EXPECT_FALSE(entries[2].contains("integrated_lufs"));
}

}  // namespace
