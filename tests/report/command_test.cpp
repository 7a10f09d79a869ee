// The command line, the output files and the scheduler of quorl-report.

#include "Options.h"
#include "Presets.h"
#include "OutputFile.h"
#include "ProgressBar.h"
#include "Scheduler.h"
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

namespace {

struct Parsed {
    int status;
    Options options;
    std::string out;
    std::string err;
};

Parsed Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "quorl-report");
    Parsed parsed;
    std::ostringstream out;
    std::ostringstream err;
    parsed.status = ParseOptions(static_cast<int>(args.size()), args.data(), 7, "1.2.3", &parsed.options,
                                 out, err);
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

TEST(Options, DefaultsAndValues)
{
    const Parsed plain = Parse({"a.wav", "b.wav"});
    EXPECT_EQ(plain.status, -1);
    EXPECT_EQ(plain.options.output, "report.html");
    EXPECT_EQ(plain.options.json, "");
    EXPECT_EQ(plain.options.target.name, "ebu");
    EXPECT_EQ(plain.options.jobs, 7u);
    EXPECT_EQ(plain.options.files, (std::vector<std::string>{"a.wav", "b.wav"}));

    const Parsed full = Parse({"-o", "-", "--json", "r.json", "--target", "-16", "--tolerance", "2",
                               "--max-tp", "-1.5", "-j", "256", "--", "-odd.wav"});
    EXPECT_EQ(full.status, -1);
    EXPECT_EQ(full.options.output, "-");
    EXPECT_EQ(full.options.json, "r.json");
    EXPECT_EQ(full.options.target.integrated, -16.0);
    EXPECT_EQ(full.options.target.tolerance, 2.0);
    EXPECT_EQ(full.options.target.maxTruePeak, -1.5);
    EXPECT_EQ(full.options.jobs, 256u);
    EXPECT_EQ(full.options.files, std::vector<std::string>{"-odd.wav"});
    EXPECT_EQ(Parse({"--target", "atsc", "x"}).options.target.maxTruePeak, -2.0);
    EXPECT_EQ(Parse({"--target", "ATSC", "x"}).options.target.name, "atsc");

    const Parsed limits = Parse({"--target", "ebu", "--max-lra", "12", "--max-short-term", "-18",
                                 "--target-name", "Client X", "--title", "Reel 3", "x"});
    EXPECT_EQ(limits.status, -1) << limits.err;
    EXPECT_EQ(limits.options.target.maxRange, 12.0);
    EXPECT_EQ(limits.options.target.maxShortTerm, -18.0);
    EXPECT_EQ(limits.options.target.name, "custom");
    EXPECT_EQ(limits.options.target.basedOn, "EBU R 128");
    EXPECT_EQ(limits.options.target.title, "Client X");
    EXPECT_EQ(limits.options.title, "Reel 3");
}

TEST(Options, HelpVersionAndUsageErrors)
{
    const Parsed version = Parse({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quorl-report 1.2.3\n");
    const Parsed help = Parse({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* option : {"--target", "--max-lra", "--max-short-term", "--target-name", "--title", "After --,"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    for (const Preset& preset : Presets()) {
        EXPECT_NE(help.out.find(std::string(preset.name) + ": " + preset.label), std::string::npos);
    }
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
    const Parsed positive = Parse({"--target", "16", "x"});
    EXPECT_EQ(positive.err.substr(0, positive.err.find('\n')),
              "quorl-report: --target: 16 is above 0 LUFS, and no loudness target is; did you mean -16?");
    const std::vector<std::vector<const char*>> wrong = {
        {},
        {"--target", "loud", "x"},
        {"--target", "16", "x"},
        {"--max-lra", "-1", "x"},
        {"--max-short-term", "nan", "x"},
        {"--tolerance", "-1", "x"},
        {"--tolerance", "nan", "x"},
        {"--max-tp", "inf", "x"},
        {"-j", "0", "x"},
        {"-j", "257", "x"},
        {"-j", "two", "x"},
        {"--frobnicate", "x"},
        {"-o", "same", "--json", "same", "x"},
    };
    for (const auto& args : wrong) {
        const Parsed parsed = Parse(args);
        EXPECT_EQ(parsed.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(parsed.out, "");
        // One line saying what is wrong, then the usage.
        EXPECT_EQ(parsed.err.rfind("quorl-report: ", 0), 0u) << parsed.err;
        EXPECT_EQ(std::count(parsed.err.begin(), parsed.err.end(), '\n'), 2) << parsed.err;
        EXPECT_NE(parsed.err.find("\nUsage: quorl-report [-o report.html]"), std::string::npos);
    }
}

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(OutputFile, AppearsWholeOnCommitAndNeverInPart)
{
    fixtures::TempDir dir;
    const std::filesystem::path path = dir.file("report.html");
    std::ofstream(path) << "old report";
    {
        OutputFile output;
        std::string error;
        ASSERT_TRUE(output.open(path, &error)) << error;
        EXPECT_EQ(Read(path), "old report") << "nothing changes before the commit";
        // Given up before its commit (a failure on the way): nothing is left.
    }
    EXPECT_EQ(Read(path), "old report");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);

    OutputFile output;
    std::string error;
    ASSERT_TRUE(output.open(path, &error)) << error;
    ASSERT_TRUE(output.commit("new report", &error)) << error;
    EXPECT_EQ(Read(path), "new report");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_read,
              std::filesystem::perms::owner_read);
}

TEST(OutputFile, PathsThatCannotBeWrittenSayWhy)
{
    fixtures::TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    const std::pair<std::string, const char*> cases[] = {
        {dir.file("missing/report.html"), "No such file or directory"},
        {dir.file("sub"), "Is a directory"},
        {dir.file("sub") / "", "Is a directory"},
    };
    for (const auto& [path, why] : cases) {
        OutputFile output;
        std::string error;
        EXPECT_FALSE(output.open(path, &error)) << path;
        EXPECT_EQ(error, "cannot write " + path + ": " + why);
    }
    // A device is written directly; one that is full fails at the commit.
    OutputFile full;
    std::string error;
    ASSERT_TRUE(full.open("/dev/full", &error)) << error;
    EXPECT_FALSE(full.commit("report", &error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

TEST(Scheduler, ResultsInArgumentOrderFromSeveralThreads)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        paths.push_back("file" + std::to_string(i));
    }
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    const Measure measure = [&](const std::string& path, const ProgressSink& progress) {
        const int now = ++running;
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        progress(50.0f);
        // Later files finish sooner, so that they finish out of order.
        const int index = std::stoi(path.substr(4));
        std::this_thread::sleep_for(std::chrono::milliseconds(40 - index));
        --running;
        FileReport file;
        file.path = path;
        return file;
    };
    std::size_t ticks = 0;
    std::size_t lastDone = 0;
    const std::vector<FileReport> results =
        MeasureFiles(paths, 4, measure, [&](const ProgressBoard::Snapshot& snapshot) {
            ++ticks;
            EXPECT_EQ(snapshot.files, paths.size());
            EXPECT_GE(snapshot.done, lastDone);
            lastDone = snapshot.done;
        });
    ASSERT_EQ(results.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(results[i].path, paths[i]);
    }
    EXPECT_EQ(most, 4);
    EXPECT_EQ(lastDone, paths.size());
    EXPECT_GE(ticks, 2u);

    most = 0;
    MeasureFiles(paths, 1, measure, [](const ProgressBoard::Snapshot&) {});
    EXPECT_EQ(most, 1);
    EXPECT_TRUE(MeasureFiles({}, 8, measure, [](const ProgressBoard::Snapshot&) {}).empty());
}

TEST(ProgressBar, CountsAndCurrentFilesWithinTheWidth)
{
    const std::vector<std::string> names = {"dir/one.wav", "two.wav", "th\x1b[2Jree.wav"};
    ProgressBoard board(3, 2);
    board.begin(0, 0);
    board.update(0, 45.7f);
    board.begin(1, 2);
    EXPECT_EQ(ProgressBarText(board.snapshot(), names, 200),
              "[....................] 0/3  one.wav 45%  th?[2Jree.wav --%");
    board.end(0);
    board.update(1, std::numeric_limits<float>::infinity());
    EXPECT_EQ(ProgressBarText(board.snapshot(), names, 200), "[######..............] 1/3  th?[2Jree.wav --%");
    EXPECT_EQ(ProgressBarText(board.snapshot(), names, 20), "[######............");
}

}  // namespace
