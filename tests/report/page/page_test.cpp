// The page on results put together by hand: the envelope that keeps long
// curves small, escaping, the timeline, and the HTML of files and sets.

#include "page/Envelope.h"
#include "page/HtmlEscape.h"
#include "page/HtmlPage.h"
#include "page/OverRuns.h"
#include "page/Timeline.h"
#include "support/Render.h"
#include "support/SyntheticReport.h"
#include "support/Targets.h"
#include "text/Utf8.h"
#include "text/Words.h"
#include "verdict/Judge.h"
#include "verdict/TargetRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using synthetic::kRun;

// A series of made-up steps. The caller fixes the seed, so a failure comes back on the next run;
// the checks work out what they expect from the steps themselves and do not depend on the levels
// drawn.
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

// Works each run out again from the steps and compares. The counts sit around the limit of 2000:
// up to it each step is a run of its own, 2001 is the first that must join steps, 4001 cannot be
// shared out evenly, and 360000 is ten hours.
TEST(Envelope, RunsCoverEveryStepWithItsLowestHighestAndMean)
{
    for (const std::size_t count : {1u, 7u, 2000u, 2001u, 4001u, 36000u, 360000u}) {
        std::vector<LoudnessStep> steps = RandomSteps(count, static_cast<unsigned>(count));
        if (count > 10) {
            // One step of silence. Its power is 0, so it takes the lowest to minus infinity, while
            // the mean stays finite wherever the run holds another step.
            steps[count / 3].shortTerm = -std::numeric_limits<double>::infinity();
        }
        const std::vector<EnvelopeRun> runs = Envelope(steps, &LoudnessStep::shortTerm, 2000);
        ASSERT_EQ(runs.size(), std::min<std::size_t>(count, 2000)) << count;
        std::size_t next = 0;
        for (const EnvelopeRun& run : runs) {
            // Runs are half open, from first up to but not including end, and each begins where
            // the one before ended, so no step is skipped or counted twice.
            ASSERT_EQ(run.first, next) << count;
            ASSERT_GT(run.end, run.first) << count;
            double low = steps[run.first].shortTerm;
            double high = low;
            double power = 0.0;
            for (std::size_t i = run.first; i < run.end; ++i) {
                low = std::min(low, steps[i].shortTerm);
                high = std::max(high, steps[i].shortTerm);
                // The mean is of power, not of decibels: -20 and -30 give (0.01 + 0.001) / 2 =
                // 0.0055, or -22.6, where the plain mean would be -25.
                power += std::pow(10.0, steps[i].shortTerm / 10.0);
            }
            EXPECT_EQ(run.low, low);
            EXPECT_EQ(run.high, high);
            const double mean = 10.0 * std::log10(power / static_cast<double>(run.end - run.first));
            // The mean is minus infinity when the silent step is a run by itself, as with 2000
            // steps. Infinities are compared as equal, since their difference is not a number.
            if (std::isinf(mean)) {
                EXPECT_EQ(run.mean, mean);
            } else {
                EXPECT_NEAR(run.mean, mean, 1e-9);
            }
            // No tolerance here: in a run of one step, rounding on the way through powers must not
            // move the mean past the only value there is.
            EXPECT_LE(run.low, run.mean);
            EXPECT_GE(run.high, run.mean);
            next = run.end;
        }
        EXPECT_EQ(next, count) << "the runs end with the series";
    }
    EXPECT_TRUE(Envelope({}, &LoudnessStep::shortTerm, 2000).empty());
}

// Each of the two control characters becomes a U+FFFD of its own, while the tab stays. Both kinds
// of quote are escaped, so the result can stand in an attribute too.
TEST(Escape, MarkupAndControlCharactersAreEscaped)
{
    EXPECT_EQ(EscapeHtml("<a href=\"x\">&'</a>\x01\x7f\t"),
              "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;\uFFFD\uFFFD\t");
    EXPECT_EQ(EscapeHtml("bad\xff.wav"), "bad\uFFFD.wav") << "and bytes that are not UTF-8";
}

TEST(Timeline, TenHoursStaySmall)
{
    // Steps are 100 ms long, so these are 360000 of them. The peak of 0.4 dBTP from step 250000 on
    // gives the chart an over to show as well.
    const FileReport night = synthetic::Programme("night.flac", 10 * 36000, -24.0, 8.0, -4.0, 250000, 0.4);
    const std::vector<Verdict> verdicts = {Judge(night, synthetic::EbuTarget())};
    const std::string svg = TimelineSvg(night, verdicts[0], synthetic::EbuTarget());
    for (const char* curve : {"momentary", "short-term"}) {
        // The points are cut out of the curve's attribute, from after its opening quote up to the
        // next one.
        const std::string start = std::string("class=\"") + curve + "\" points=\"";
        const auto begin = svg.find(start);
        ASSERT_NE(begin, std::string::npos) << curve;
        const auto from = begin + start.size();
        const std::string points = svg.substr(from, svg.find('"', from) - from);
        // A point is written as x,y with one comma, so the commas count the points. The lower
        // bound below fails a curve that has been thinned too far.
        EXPECT_LE(std::count(points.begin(), points.end(), ','), 2000) << curve;
        EXPECT_GT(std::count(points.begin(), points.end(), ','), 1000) << curve;
    }
    synthetic::Report held2({night}, synthetic::EbuTarget(), kRun);
    // The whole page, chart and tables together. Written out at ten bytes a point, 360000 points
    // would take 3.6 MB for a single curve.
    EXPECT_LT(RenderHtml(held2.contents()).size(), 200'000u);
    EXPECT_NE(svg.find("10:00:00"), std::string::npos) << "the axis reads h:mm:ss";
}

TEST(Timeline, MarksOnlyWhereThePeakIsAboveTheMaximum)
{
    // Steps 400 to 402 reach -0.3 dBTP, the rest -1.2: one mark, 40.0 s to 40.3 s.
    const FileReport loud = synthetic::Programme("loud.wav", 900, -20.1, 6.0, -1.2, 400, -0.3);
    const std::string svg = TimelineSvg(loud, Judge(loud, synthetic::EbuTarget()), synthetic::EbuTarget());
    const auto marks = svg.find("<g class=\"peak-marks\">");
    ASSERT_NE(marks, std::string::npos);
    const std::string group = svg.substr(marks, svg.find("</g>", marks) - marks);
    const std::regex mark("<rect[^>]*><title>([^<]*)</title></rect>");
    // Neighbouring steps above the maximum share one mark: three steps make one rectangle, and it
    // ends where step 402 does, at 40.3 s.
    ASSERT_EQ(std::distance(std::sregex_iterator(group.begin(), group.end(), mark), std::sregex_iterator()),
              1);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(group, match, mark));
    EXPECT_EQ(match[1], "true peak \u22120.3 dBTP, above \u22121.0 dBTP, 00:40.0\u201300:40.3");
    std::string error;
    // The maximum is set to just what the file reaches: a peak equal to it is not above it, so no
    // mark is due.
    const std::optional<Target> lenient = MakeTarget({.level = "ebu", .maxTruePeak = -0.3}, &error);
    ASSERT_TRUE(lenient) << error;
    const std::string quiet = TimelineSvg(loud, Judge(loud, *lenient), *lenient);
    // The group is written even when it holds no marks.
    EXPECT_NE(quiet.find("<g class=\"peak-marks\"></g>"), std::string::npos);
}

TEST(Html, NamesAreEscapedAndFilesLinked)
{
    // A name can hold markup or bytes that are not UTF-8; one file of each kind goes through the
    // whole page, links and headings included.
    const std::vector<FileReport> files = {
        synthetic::Programme("dir/<script>alert(1)</script> & \"q\" 'a'.wav", 50, -23.0, 1.0, -3.0, 0, -3.0),
        synthetic::Unmeasurable("bad\xff\xfe.wav", kAudioFileErr_NoSuchFile),
    };
    synthetic::Report held3(files, synthetic::EbuTarget(), kRun);
    const std::string html = RenderHtml(held3.contents());
    // This holds for a page of few files only: one of more than 100 carries a script of its own.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;q&quot; &#39;a&#39;.wav"),
              std::string::npos);
    EXPECT_NE(html.find("bad\uFFFD\uFFFD.wav"), std::string::npos);
    // Text that is valid UTF-8 comes back unchanged, so equality shows that no stray byte got into
    // the page by another way.
    EXPECT_EQ(ValidUtf8(html), html);
    EXPECT_NE(html.find("<a href=\"#file-1\">"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"#file-2\">"), std::string::npos);
    EXPECT_NE(html.find("id=\"file-2\""), std::string::npos);
    EXPECT_NE(html.find("<span class=\"outcome\">not measured</span>: no such file"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"il\" data-label=\"IL\">\u2013</td>"), std::string::npos)
        << "no figures for a file not measured";
}

// The text of the first element that opens with open, to its closing tag.
std::string Element(const std::string& html, const std::string& open, const std::string& close)
{
    // The closing tag itself is left out, so the expected texts stop short of it. The first one
    // after the opening counts: an element that holds another of its own kind would be cut at the
    // inner one. Where the closing tag is missing, the rest of the page is returned.
    const auto begin = html.find(open);
    if (begin == std::string::npos) {
        return "";
    }
    return html.substr(begin, html.find(close, begin) - begin);
}

// Two programmes of one file (--programme) are told apart in the list of
// stale tags by their labels, as in the list of files that fail.
TEST(Html, StaleTagsNameTheProgramme)
{
    // The same path twice, so that only the label can tell the entries apart; the ampersand in the
    // second shows that labels are escaped too. A gain of +12 dB does not fit a programme at -23
    // LUFS, which makes the tag stale.
    std::vector<FileReport> files;
    for (const char* label : {"1", "2&3"}) {
        FileReport file = synthetic::Programme("dir/a.wav", 50, -23.0, 1.0, -3.0, 0, -3.0);
        file.programme = label;
        file.tags.replayGainTrack = "+12.00 dB";
        files.push_back(file);
    }
    synthetic::Report held(files, synthetic::EbuTarget(), kRun);
    const std::string stale = Element(RenderHtml(held.contents()), "<nav class=\"stale\"", "</nav>");
    EXPECT_NE(stale.find("2 files carry stale gain tags"), std::string::npos) << stale;
    EXPECT_NE(stale.find(">a.wav <span class=\"programme\">\u00b7 1</span></a>"), std::string::npos) << stale;
    EXPECT_NE(stale.find(">a.wav <span class=\"programme\">\u00b7 2&amp;3</span></a>"), std::string::npos)
        << stale;
}

TEST(Html, BannerFailingListCriteriaAndOvers)
{
    // 25 overs, one every other second, and one at the end of the file.
    FileReport hot = synthetic::Programme("hot.wav", 600, -23.0, 1.0, -6.0, 0, -6.0);
    // Steps 5, 25 and so on to 485, so the first over starts at 0.5 s and the last at 48.5 s. The
    // steps between stay at -6.0 dBTP, which keeps them 25 separate overs.
    for (std::size_t i = 0; i < 25; ++i) {
        hot.peaks[20 * i + 5] = 0.4;
    }
    // The maximum and its time do not follow from the peaks changed above, so they are set by hand
    // to agree with them: step 5 starts at 0.5 s.
    hot.maxTruePeak = 0.4f;
    hot.maxTruePeakSeconds = 0.5;
    // The page words this layout as "5.1, side", after the number of channels.
    hot.format.layout = "5.1(side)";
    hot.format.channels = 6;
    const FileReport fine = synthetic::Programme("fine.wav", 600, -23.0, 1.0, -6.0, 0, -6.0);
    const std::vector<FileReport> files = {fine, hot,
                                           synthetic::Unmeasurable("gone.wav", kAudioFileErr_NoSuchFile)};
    std::vector<Verdict> verdicts;
    for (const FileReport& file : files) {
        verdicts.push_back(Judge(file, synthetic::EbuTarget()));
    }
    // The page lists the overs the verdict finds, so their number is settled first; otherwise an
    // error in the verdict would look like one in the table.
    ASSERT_EQ(verdicts[1].overs.size(), 25u);
    synthetic::Report held(files, synthetic::EbuTarget(), kRun);
    const std::string html = RenderHtml(held.contents());
    EXPECT_EQ(
        Element(html, "<div class=\"banner", "</div>"),
        "<div class=\"banner fail\" role=\"status\"><strong>FAIL</strong> <span>1 of 3 files pass, 1 fail, "
        "1 not measured</span>");
    // A file that fails and one that could not be measured both count as not passing, hence 2 of
    // the 3.
    const std::string failing = Element(html, "<nav class=\"failing\"", "</nav>");
    EXPECT_NE(failing.find("2 files do not pass"), std::string::npos) << failing;
    EXPECT_NE(
        failing.find("<a class=\"name\" href=\"#file-2\">hot.wav</a> <span class=\"why\">True peak +0.4 dBTP "
                     "at 00:00.5: above \u22121.0 dBTP, 25 overs</span>"),
        std::string::npos)
        << failing;
    EXPECT_NE(failing.find("href=\"#file-3\">gone.wav</a> <span class=\"why\">not measured: no such file"),
              std::string::npos);
    EXPECT_EQ(failing.find("fine.wav"), std::string::npos);
    // Signed alike in the table, the words and the overs: +0.4.
    EXPECT_NE(html.find("<td class=\"tp\" data-label=\"MAXTP\">+0.4</td>"), std::string::npos);
    EXPECT_NE(html.find("<li class=\"fail\"><span class=\"mark\" aria-hidden=\"true\">\u2717</span><span "
                        "class=\"hidden\">fail: </span><span class=\"label\">True peak</span> +0.4 dBTP at "
                        "00:00.5: above \u22121.0 dBTP, 25 overs</li>"),
              std::string::npos);
    const std::string overs = Element(html, "<table class=\"overs\">", "</table>");
    EXPECT_NE(overs.find("<caption>25 true-peak overs above \u22121.0 dBTP</caption>"), std::string::npos);
    // Three cells make a row where each over has its own; a row for a run of overs has four and
    // would not match, so this also checks that nothing was grouped.
    const std::regex row("<tr><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td></tr>");
    std::vector<std::string> starts;
    for (auto it = std::sregex_iterator(overs.begin(), overs.end(), row); it != std::sregex_iterator();
         ++it) {
        starts.push_back((*it)[1]);
        EXPECT_EQ((*it)[3], "+0.4");
    }
    ASSERT_EQ(starts.size(), 25u) << "every over listed";
    EXPECT_EQ(starts[0], "00:00.5");
    EXPECT_EQ(starts[24], "00:48.5");
    EXPECT_NE(html.find("<dt>Channels</dt><dd>6 (5.1, side)</dd>"), std::string::npos);
    EXPECT_NE(
        html.find("role=\"img\" aria-label=\"Loudness timeline of hot.wav, 01:00.0; short-term loudness "
                  "at most \u221222.0 LUFS; integrated \u221223.0 LUFS; target \u221223.0 LUFS \u00b10.5 LU; "
                  "25 true-peak overs above \u22121.0 dBTP\">"),
        std::string::npos)
        << "the chart in words for screen readers";
    // Cut down to the section of the passing file first, since the page as a whole does hold a
    // table of overs.
    EXPECT_EQ(Element(html, "<section class=\"file pass\"", "</section>").find("<table class=\"overs\">"),
              std::string::npos)
        << "no table where there is no over";
}

// Overs of one 100 ms step each, starting at the steps given, as the
// verdict times them.
std::vector<Over> OversAt(const std::vector<std::size_t>& steps)
{
    // The peaks go through 0.0 to 0.6 by step, so the highest of a run need not be its first or
    // its last.
    std::vector<Over> overs;
    for (const std::size_t step : steps) {
        overs.push_back({static_cast<double>(step) * kStepSeconds,
                         static_cast<double>(step + 1) * kStepSeconds, 0.1 * static_cast<double>(step % 7)});
    }
    return overs;
}

// count steps from first on, every other one.
std::vector<std::size_t> EveryOther(std::size_t first, std::size_t count)
{
    // The quiet step left between two neighbours keeps them separate overs: from 0, a count of 3
    // gives 0, 2 and 4.
    std::vector<std::size_t> steps;
    for (std::size_t i = 0; i < count; ++i) {
        steps.push_back(first + 2 * i);
    }
    return steps;
}

// Appends to its own copy of a. The steps of b must lie after those of a, since the overs made
// from them are to be in order of time.
std::vector<std::size_t> Joined(std::vector<std::size_t> a, const std::vector<std::size_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Html, APageOfMoreThanAHundredFilesIsALibrarys)
{
    // The numbering makes take99 a file that fails and take1 one that passes, and both are among
    // the first 100, so the order can be checked on either page.
    std::vector<FileReport> files;
    for (std::size_t i = 0; i < 101; ++i) {
        // What fails first: every third file.
        files.push_back(synthetic::Programme("take" + std::to_string(i) + ".wav", 50, i % 3 ? -23.0 : -16.0,
                                             1.0, -6.0, 0, -6.0));
    }
    // The largest page that is not a library's, and the smallest that is.
    for (const std::size_t count : {100u, 101u}) {
        synthetic::Report report({files.begin(), files.begin() + static_cast<std::ptrdiff_t>(count)},
                                 synthetic::EbuTarget(), kRun);
        const std::string html = RenderHtml(report.contents());
        // A library's page has a script and no list of failing files; a smaller one has the list
        // and no script. Its summary puts the failures first instead.
        const bool library = count == 101;
        EXPECT_EQ(html.find("<body class=\"library\">") != std::string::npos, library) << count;
        EXPECT_EQ(html.find("<script>") != std::string::npos, library) << count;
        EXPECT_EQ(html.find("<nav class=\"failing\"") != std::string::npos, !library) << count;
        // The summary lists the files in the order given, or a library's
        // what fails first: take99 (failing) before take1 (passing).
        const std::size_t table = html.find("<table class=\"listing summary");
        // Searched from the table on, because a failing file's name also stands in the list of
        // those that do not pass.
        EXPECT_EQ(html.find(">take99.wav<", table) < html.find(">take1.wav<", table), library) << count;
    }
}

TEST(Html, ALibrarysPageGroupsOversPastTwenty)
{
    // 30 overs 2 s apart: one a row on a page of few files, one run on a
    // library's, among 100 files more.
    FileReport loud = synthetic::Programme("loud.wav", 900, -23.0, 1.0, -6.0, 0, -6.0);
    // Steps 10, 30 and so on to 590. 30 overs are past the twenty of a library's page but short of
    // the hundred after which a page of few files groups them as well.
    for (std::size_t i = 0; i < 30; ++i) {
        loud.peaks[20 * i + 10] = 0.2;
    }
    // Set by hand, as changing the peaks does not change it.
    loud.maxTruePeak = 0.2f;
    std::vector<FileReport> files = {loud};
    // The table's caption, and its rows.
    const auto rows = [](const std::string& html) {
        // Reads the first table of overs, which is the only one here, as the quiet files have
        // none. The heading row is made of th cells, so it is not counted.
        const std::string overs = Element(html, "<table class=\"overs\">", "</table>");
        std::size_t count = 0;
        for (auto at = overs.find("<tr><td>"); at != std::string::npos; at = overs.find("<tr><td>", at + 1)) {
            ++count;
        }
        return std::make_pair(overs.substr(0, overs.find("</caption>")), count);
    };
    synthetic::Report few(files, synthetic::EbuTarget(), kRun);
    const auto [fewCaption, fewRows] = rows(RenderHtml(few.contents()));
    EXPECT_EQ(fewCaption, "<table class=\"overs\"><caption>30 true-peak overs above \u22121.0 dBTP");
    EXPECT_EQ(fewRows, 30u);
    // With the loud file these make 101, one more than a page of few files may hold.
    for (std::size_t i = 0; i < 100; ++i) {
        files.push_back(
            synthetic::Programme("quiet" + std::to_string(i) + ".wav", 50, -23.0, 1.0, -6.0, 0, -6.0));
    }
    synthetic::Report many(files, synthetic::EbuTarget(), kRun);
    const auto [manyCaption, manyRows] = rows(RenderHtml(many.contents()));
    EXPECT_EQ(manyCaption,
              "<table class=\"overs\"><caption>30 true-peak overs above \u22121.0 dBTP, in 1 run of "
              "overs less than 10 s apart");
    EXPECT_EQ(manyRows, 1u);
}

TEST(Html, ProvenanceAndTitle)
{
    const FileReport file = synthetic::Programme("takes/a.wav", 50, -23.0, 1.0, -3.0, 0, -3.0);
    // Standard input has no size and no time of change to show, so both are cleared, as they would
    // be for a pipe.
    FileReport piped = file;
    piped.path = "/dev/stdin";
    piped.bytes.reset();
    piped.modified.reset();
    // The title holds markup, to be escaped both in the head of the page and in its heading.
    synthetic::Report held({file, piped}, synthetic::EbuTarget(), {"7.7", 1'782'000'000, "Reel <3>", {}, {}});
    const std::string html = RenderHtml(held.contents());
    EXPECT_NE(html.find("<title>Reel &lt;3&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("<h1>Reel &lt;3&gt;</h1>"), std::string::npos);
    const std::string footer = Element(html, "<footer>", "</footer>");
    // The back-reference asks that the time shown be the very text of the datetime attribute.
    // Date, time and offset are matched by their shape only, so the test does not depend on the
    // machine's time zone.
    const std::regex analysed(
        "Analysed <time datetime=\"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d)\">"
        "\\1</time> by quorl-report 7.7");
    EXPECT_TRUE(std::regex_search(footer, analysed)) << footer;
    // The digits are grouped with narrow no-break spaces. The date is checked no further than the
    // century, as the test is about the line and not about the time.
    EXPECT_NE(footer.find("takes/a.wav</span> 1\u202f440\u202f000 bytes, modified 20"), std::string::npos)
        << footer;
    EXPECT_NE(footer.find("/dev/stdin</span> no size (not a regular file)"), std::string::npos) << footer;
    // This run has no title of its own, so the heading falls back to the general one.
    synthetic::Report plain({file}, synthetic::EbuTarget(), kRun);
    const std::string untitled = RenderHtml(plain.contents());
    EXPECT_NE(untitled.find("<h1>Loudness report</h1>"), std::string::npos);
}

TEST(Html, SetsAtTheTopAndInASectionOfTheirOwn)
{
    // A loud file and a fine one, and one not there, as one set: the set
    // fails, and leaves the missing file out.
    const std::vector<FileReport> files = {
        synthetic::Programme("takes/loud.wav", 600, -16.0, 1.0, -6.0, 0, -6.0),
        synthetic::Programme("takes/fine.wav", 600, -23.0, 1.0, -6.0, 0, -6.0),
        synthetic::Unmeasurable("takes/gone.wav", kAudioFileErr_NoSuchFile)};
    synthetic::Report held(files, synthetic::EbuTarget(), kRun);
    // A reference, so it shows the sets and their verdicts once addSets has put them in.
    ReportContents& contents = held.contents();
    // All three files go into one set, which the page names after the folder they share, takes.
    ASSERT_TRUE(held.addSets({files[0].path, files[1].path, files[2].path}, SetGrouping::All));
    ASSERT_EQ(contents.setVerdicts[0].outcome, Outcome::Fail);
    const std::string html = RenderHtml(contents);
    // Equal lengths at -16 and -23 LUFS average in power to about -18.2, far from the target. The
    // figure is taken from the set rather than written out, so that the test checks the page and
    // not the measuring.
    const std::string integrated = Level(contents.sets[0].programme.integrated, true);

    // Files and sets are counted apart: the missing file is one of the 3 files, while the set has
    // a count of its own.
    EXPECT_EQ(
        Element(html, "<div class=\"banner", "</div>"),
        "<div class=\"banner fail\" role=\"status\"><strong>FAIL</strong> <span>1 of 3 files pass, 1 fail, "
        "1 not measured; 1 set: 0 pass, 1 fail</span>");
    const std::string failing = Element(html, "<nav class=\"failing\"", "</nav>");
    // The set comes ahead of the files in the list, with the word Set before its name to tell it
    // from them.
    EXPECT_NE(
        failing.find("1 set and 2 files do not pass</h2><ol>\n<li class=\"fail\"><span class=\"kind\">Set"
                     "</span> <a class=\"name\" href=\"#set-1\">takes</a> <span class=\"why\">Integrated "
                     "loudness " +
                     integrated + " LUFS: "),
        std::string::npos)
        << failing;
    // The sets' table above the files', with the set's figures and verdict.
    const std::string sets = Element(html, "<table class=\"listing summary sets\">", "</table>");
    EXPECT_NE(
        sets.find("<tr class=\"fail\"><td class=\"name\"><a href=\"#set-1\">takes</a></td><td class=\"il\" "
                  "data-label=\"IL\">" +
                  integrated + "</td>"),
        std::string::npos)
        << sets;
    EXPECT_NE(sets.find("<span class=\"outcome\">fail</span>: integrated loudness</td>"), std::string::npos)
        << sets;
    // The closing quote after summary picks out the files' table, as the class of the sets' table
    // goes on with another word.
    EXPECT_LT(html.find("summary sets"), html.find("<table class=\"listing summary\">"));

    // The set's section as a file's: its head, the criteria with their
    // marks, a chart with the join in its legend; its files, the missing one
    // left out.
    const std::string section = Element(html, "<section class=\"set fail\" id=\"set-1\">", "</section>");
    EXPECT_NE(
        section.find("<p class=\"ordinal\">Set 1 of 1</p><h2>takes</h2><p class=\"about\">3 files as one "
                     "programme</p><p class=\"left-out\">1 of 3 files not measured, left out of its "
                     "figures</p><p class=\"verdict\"><span class=\"outcome fail\">Fail</span></p>"),
        std::string::npos)
        << section;
    EXPECT_NE(section.find("<li class=\"fail\"><span class=\"mark\" aria-hidden=\"true\">\u2717</span><span "
                           "class=\"hidden\">fail: </span><span class=\"label\">Integrated loudness</span>"),
              std::string::npos)
        << section;
    // Two files of 60 s each; the missing one adds neither time nor a place on the axis.
    EXPECT_NE(section.find("2:00.0, 2 files one after another;"), std::string::npos) << "the chart in words";
    // The join lies at 60 s of 120, halfway along the time axis. Equal x1 and x2 make it upright,
    // and its title names the file that starts there.
    EXPECT_EQ(
        Element(section, "<line class=\"join\"", "</line>"),
        "<line class=\"join\" x1=\"509.00\" x2=\"509.00\" y1=\"14.00\" y2=\"262.00\"><title>fine.wav from "
        "01:00.0</title>");
    EXPECT_NE(section.find("<li><i class=\"join\"></i>where the next file starts</li>"), std::string::npos);
    // Both files reach -6.0 dBTP; on a tie the earliest place is named, so it is the start of
    // loud.wav.
    EXPECT_NE(
        section.find("<dt>Maximum true peak</dt><dd><span class=\"tp\">\u22126.0</span> dBTP at 00:00.0 in "
                     "loud.wav</dd>"),
        std::string::npos)
        << section;
    // The second file's place in the set: it starts where the 60 s of the first end.
    EXPECT_NE(section.find("<td class=\"from\" data-label=\"From\">01:00.0</td>"), std::string::npos);
    // The missing file keeps its row and its link, with one cell across the two columns where its
    // figures would stand.
    EXPECT_NE(
        section.find("gone.wav</a></td><td class=\"left-out\" colspan=\"2\">not measured, left out</td>"),
        std::string::npos);
    EXPECT_LT(html.find("<section class=\"set"), html.find("<section class=\"file"));
}

TEST(Html, OversPastAHundredInRuns)
{
    // 150 overs of 0.1 s, 0.4 s apart, in two passages 30 s apart.
    FileReport loud = synthetic::Programme("loud.wav", 3000, -23.0, 1.0, -6.0, 0, -6.0);
    for (std::size_t i = 0; i < 150; ++i) {
        // The first 100 overs are at steps 100 to 595, 10.0 s to 59.6 s, the other 50 at steps 900
        // to 1145, 90.0 s to 114.6 s. Gaps of 0.4 s keep a passage in one run; the 30.4 s between
        // the passages start another.
        loud.peaks[(i < 100 ? 100 : 400) + 5 * i] = i < 100 ? 0.2 : 0.6;
    }
    loud.maxTruePeak = 0.6f;
    synthetic::Report held4({loud}, synthetic::EbuTarget(), kRun);
    const std::string html = RenderHtml(held4.contents());
    const std::string overs = Element(html, "<table class=\"overs\">", "</table>");
    // A page of one file is no library's, so it is the number of overs, past 100, that brings on
    // the runs. Each row takes the times from the ends of its run and the highest peak in it.
    EXPECT_EQ(
        overs,
        "<table class=\"overs\"><caption>150 true-peak overs above \u22121.0 dBTP, in 2 runs of overs less "
        "than 10 s apart</caption><thead><tr><th>From</th><th>To</th><th>Overs</th><th>Peak (dBTP)</th>"
        "</tr></thead><tbody><tr><td>00:10.0</td><td>00:59.6</td><td>100</td><td>+0.2</td></tr><tr><td>"
        "01:30.0</td><td>01:54.6</td><td>50</td><td>+0.6</td></tr></tbody>");
}

// Two rules are told apart here. The number of overs decides whether they are grouped at all, and
// only past 100 does the gap between them count: 60 and 40 overs 10.0 s apart stay 100 rows, while
// 60 and 41 make two runs.
TEST(OverRuns, OneARowUpToAHundredThenRunsOfOversLessThanTenSecondsApart)
{
    // 60 overs from step 105 end at step 224; the next, 99 steps (9.9 s)
    // on, is in the same run, one 100 steps (10.0 s) on starts a new one,
    // though its gap comes out a hair under 10 s in floating point.
    const struct {
        const char* what;
        std::vector<std::size_t> steps;
        std::vector<std::size_t> counts;  // of each run
    } cases[] = {
        {"100 close together", EveryOther(0, 100), std::vector<std::size_t>(100, 1)},
        {"101 close together", EveryOther(0, 101), {101}},
        {"9.9 s apart", Joined(EveryOther(105, 60), EveryOther(224 + 99, 41)), {101}},
        {"10.0 s apart", Joined(EveryOther(105, 60), EveryOther(224 + 100, 41)), {60, 41}},
        {"100 overs 10.0 s apart", Joined(EveryOther(105, 60), EveryOther(224 + 100, 40)),
         std::vector<std::size_t>(100, 1)},
        {"a lone over far on", Joined(EveryOther(1000, 100), {90000}), {100, 1}},
    };
    for (const auto& c : cases) {
        const std::vector<Over> overs = OversAt(c.steps);
        const std::vector<OverRun> runs = OverRuns(overs);
        std::vector<std::size_t> counts;
        std::size_t next = 0;
        for (const OverRun& run : runs) {
            counts.push_back(run.count);
            // Checked first, and fatal, because the lines below index the overs by this count.
            ASSERT_LE(next + run.count, overs.size()) << c.what;
            EXPECT_EQ(run.start, overs[next].start) << c.what;
            EXPECT_EQ(run.end, overs[next + run.count - 1].end) << c.what;
            // Worked out from the overs themselves, so a run that kept the peak of its first over
            // would be caught.
            double peak = overs[next].peak;
            for (std::size_t i = next; i < next + run.count; ++i) {
                peak = std::max(peak, overs[i].peak);
            }
            EXPECT_EQ(run.peak, peak) << c.what;
            next += run.count;
        }
        // The counts of each case add up to its overs, so their equality also shows that none was
        // left out at the end.
        EXPECT_EQ(counts, c.counts) << c.what;
    }
}

}  // namespace
