// The command line, the output files, the interrupts and the progress bar
// of quorl-report.

#include "ParsedOptions.h"
#include "command/Interrupts.h"
#include "command/Options.h"
#include "command/OutputFile.h"
#include "command/ProgressBar.h"
#include "measure/ProgressBoard.h"
#include "support/Fixtures.h"
#include "verdict/Presets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

TEST(Options, DefaultsAndValues)
{
    const Parsed plain = Parse({"a.wav", "b.wav"});
    EXPECT_EQ(plain.status, -1);
    EXPECT_EQ(plain.options.output, "report.html");
    EXPECT_EQ(plain.options.json, "");
    EXPECT_EQ(plain.options.target.name, "ebu");
    EXPECT_EQ(plain.options.jobs, 7u);
    EXPECT_EQ(plain.options.files, (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_FALSE(plain.options.dualMono);
    EXPECT_TRUE(Parse({"--dual-mono", "a.wav"}).options.dualMono);
    EXPECT_EQ(plain.options.sets, SetGrouping::None);
    EXPECT_EQ(Parse({"--set", "a.wav"}).options.sets, SetGrouping::All);
    EXPECT_EQ(Parse({"--set-by-folder", "a.wav"}).options.sets, SetGrouping::ByFolder);
    EXPECT_EQ(Parse({"--set-by-album", "a.wav"}).options.sets, SetGrouping::ByAlbum);
    for (const std::vector<const char*>& both : {std::vector<const char*>{"--set", "--set-by-album", "a.wav"},
                                                 {"--set-by-folder", "--set-by-album", "a.wav"},
                                                 {"--set", "--set-by-folder", "a.wav"}}) {
        const Parsed refused = Parse(both);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
                  "quorl-report: --set, --set-by-folder and --set-by-album: give one of them");
    }
    EXPECT_FALSE(plain.options.csvDecimalComma);
    EXPECT_TRUE(Parse({"--csv", "-", "--csv-decimal-comma", "a.wav"}).options.csvDecimalComma);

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
    for (const char* option :
         {"--target", "--max-lra", "--max-short-term", "--target-name", "--title", "--dual-mono",
          "--set-by-album", "After --,", "3 when a file could not be\nmeasured"}) {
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
        {"--csv-decimal-comma", "x"},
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

TEST(OutputFile, AppearsWholeOnCommitAndNeverInPart)
{
    fixtures::TempDir dir;
    const std::filesystem::path path = dir.file("report.html");
    std::ofstream(path) << "old report";
    {
        OutputFile output;
        std::string error;
        ASSERT_TRUE(output.open(path, &error)) << error;
        EXPECT_EQ(fixtures::ReadFile(path), "old report") << "nothing changes before the commit";
        // Given up before its commit (a failure on the way): nothing is left.
    }
    EXPECT_EQ(fixtures::ReadFile(path), "old report");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);

    OutputFile output;
    std::string error;
    ASSERT_TRUE(output.open(path, &error)) << error;
    output.stream() << "new report";
    ASSERT_TRUE(output.commit(&error)) << error;
    EXPECT_EQ(fixtures::ReadFile(path), "new report");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_read,
              std::filesystem::perms::owner_read);
}

TEST(OutputFile, PathsThatCannotBeWrittenSayWhy)
{
    fixtures::TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    std::ofstream(dir.file("plain")) << "x";
    // A path that ends in a slash names a folder, and no file is written in
    // its place: that is known at once, not once the files are measured.
    const std::pair<std::string, const char*> cases[] = {
        {dir.file("missing/report.html"), "No such file or directory"},
        {dir.file("sub"), "Is a directory"},
        {dir.file("sub") / "", "Is a directory"},
        {dir.file("missing") / "", "No such file or directory"},
        {dir.file("plain") / "", "Not a directory"},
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
    full.stream() << "report";
    EXPECT_FALSE(full.commit(&error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

TEST(OutputFile, TheSameFileIsTheSameInodeOnTheSameDevice)
{
    const struct {
        FileIdentity a;
        FileIdentity b;
        bool same;
    } cases[] = {
        {{2049, 131}, {2049, 131}, true},
        {{2049, 131}, {28, 131}, false},  // the inode of another file system
        {{2049, 131}, {2049, 132}, false},
        {{2049, 131}, {28, 132}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameFile(c.a, c.b), c.same)
            << c.a.device << ":" << c.a.inode << " " << c.b.device << ":" << c.b.inode;
    }
}

TEST(OutputFile, AnInputIsKnownUnderAnyNameOnAnyFileSystem)
{
    fixtures::TempDir dir;
    const std::string input = dir.file("take.wav");
    std::ofstream(input) << "audio";
    std::filesystem::create_hard_link(input, dir.file("hard.wav"));
    std::filesystem::create_symlink(input, dir.file("soft.wav"));
    EXPECT_TRUE(IsOneOf(input, {"other.wav", input}));
    EXPECT_TRUE(IsOneOf(dir.file("hard.wav"), {input}));
    EXPECT_TRUE(IsOneOf(dir.file("soft.wav"), {input}));
    EXPECT_TRUE(IsOneOf(input, {dir.file("soft.wav")})) << "an input through a link is the file linked to";
    EXPECT_TRUE(IsOneOf(input, {dir.file("./take.wav")}));
    EXPECT_FALSE(IsOneOf(dir.file("report.html"), {input})) << "not there yet";
    EXPECT_FALSE(IsOneOf("-", {input}));
    EXPECT_FALSE(IsOneOf("/dev/null", {"/dev/null"})) << "only a regular file is written over";
    EXPECT_FALSE(IsOneOf(input, {dir.file("missing.wav")}));

    // On a second file system (a tmpfs), where one is at hand: a file there
    // is another, a link there to the input is the input.
    struct stat here {};
    struct stat shm {};
    if (::stat(input.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
        ::access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    const std::string elsewhere = "/dev/shm/quorl-test-" + std::to_string(::getpid());
    std::ofstream(elsewhere) << "report";
    const std::string link = elsewhere + ".wav";
    std::filesystem::create_symlink(input, link);
    EXPECT_FALSE(IsOneOf(elsewhere, {input}));
    EXPECT_TRUE(IsOneOf(link, {input}));
    std::filesystem::remove(elsewhere);
    std::filesystem::remove(link);
}

std::size_t Entries(const fixtures::TempDir& dir)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.file("")), {}));
}

TEST(Interrupts, ASignalLeavesNoTemporaryOfAnyOutput)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        fixtures::TempDir dir;
        // In a child process: every output the command line takes being
        // written, as quorl-report writes them, when the signal comes.
        const auto interrupted = [&] {
            std::signal(signal, SIG_DFL);  // whatever the test was started with
            RemoveTemporariesOnInterrupt();
            OutputFile outputs[3];
            const char* names[] = {"r.html", "r.json", "r.csv"};
            std::string error;
            for (std::size_t i = 0; i < std::size(outputs); ++i) {
                if (!outputs[i].open(dir.file(names[i]), &error)) {
                    std::_Exit(3);
                }
            }
            if (Entries(dir) != std::size(outputs)) {
                std::_Exit(4);  // a temporary of each, or the test shows nothing
            }
            std::raise(signal);
            std::_Exit(5);
        };
        EXPECT_EXIT(interrupted(), testing::KilledBySignal(signal), "") << strsignal(signal);
        EXPECT_EQ(Entries(dir), 0u) << strsignal(signal);
    }
}

TEST(Interrupts, ASignalIgnoredFromTheStartStaysIgnored)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        fixtures::TempDir dir;
        // In a child process started with the signal ignored, as nohup or a
        // shell's background job starts one: the signal changes nothing.
        const auto ignored = [&] {
            std::signal(signal, SIG_IGN);
            RemoveTemporariesOnInterrupt();
            {
                OutputFile output;
                std::string error;
                if (!output.open(dir.file("r.html"), &error)) {
                    std::_Exit(3);
                }
                std::raise(signal);
                output.stream() << "report";
                if (!output.commit(&error)) {
                    std::_Exit(4);
                }
            }
            std::_Exit(0);
        };
        EXPECT_EXIT(ignored(), testing::ExitedWithCode(0), "") << strsignal(signal);
        EXPECT_EQ(fixtures::ReadFile(dir.file("r.html")), "report") << strsignal(signal);
    }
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
