// quorl-report's exit status, run as a user runs it, on files a few seconds
// long: 0 when every file and set passes, 1 when one fails, 3 when one could
// not be measured (whatever else fails), 2 for a usage error or an output
// that is one of the files to measure, under its own name or through a link
// (whatever is not measured); killed by SIGINT or SIGTERM, with no output
// left in part, unless started with the signal ignored.

#include "support/Fixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A stereo 1 kHz tone at level dBFS, which reads level LUFS.
void WriteTone(const std::filesystem::path& path, double level)
{
    const std::vector<float> mono = fixtures::Sine(1000.0, fixtures::FromDb(level), 4.0, 48000);
    std::vector<float> stereo;
    for (const float sample : mono) {
        stereo.insert(stereo.end(), {sample, sample});
    }
    fixtures::WriteWav(path, 48000, 2, stereo);
}

TEST(ExitStatus, PassFailNotMeasuredAndUsage)
{
    fixtures::TempDir dir;
    std::ofstream(dir.file("notes.txt")) << "not audio\n";
    WriteTone(dir.file("on.wav"), -23.0);
    WriteTone(dir.file("loud.wav"), -13.0);
    // Each within the range limit alone; as one set, 0.8 LU apart, beyond it.
    WriteTone(dir.file("low.wav"), -23.4);
    WriteTone(dir.file("high.wav"), -22.6);
    std::filesystem::create_symlink("on.wav", dir.file("soft.wav"));
    const auto report = [&](const std::string& arguments) {
        return fixtures::RunShell("cd " + fixtures::Quoted(dir.file("")) + " && " QUORL_REPORT_PATH " -j 1 " +
                                  arguments + " 2>/dev/null");
    };
    const struct {
        const char* arguments;
        int status;
    } cases[] = {
        {"-o out.html on.wav", 0},
        {"-o out.html on.wav on.wav", 0},
        {"-o out.html loud.wav", 1},
        {"-o out.html on.wav loud.wav", 1},
        {"-o out.html missing.wav", 3},
        {"-o out.html on.wav missing.wav", 3},
        {"-o out.html on.wav notes.txt", 3},
        {"-o out.html loud.wav missing.wav", 3},
        {"-o out.html missing.wav loud.wav", 3},
        {"-o out.html --set on.wav missing.wav", 3},
        {"-o out.html --set missing.wav", 3},
        {"-o out.html --max-lra 0.5 --set low.wav high.wav notes.txt", 3},
        {"-o out.html --target -13 loud.wav", 0},
        {"-o out.html --max-lra 0.5 low.wav high.wav", 0},
        {"-o out.html --max-lra 0.5 --set low.wav high.wav", 1},
        {"-o on.wav on.wav", 2},
        {"-o out.html --json loud.wav loud.wav", 2},
        {"-o ./on.wav loud.wav on.wav", 2},
        {"-o on.wav soft.wav", 2},
        {"-o on.wav on.wav missing.wav", 2},
        {"-o out.html --target loud missing.wav", 2},
        {"-o out.html -j 0 missing.wav", 2},
    };
    const std::string tone = fixtures::ReadFile(dir.file("on.wav"));
    for (const auto& c : cases) {
        EXPECT_EQ(report(c.arguments), c.status) << c.arguments;
    }
    EXPECT_EQ(fixtures::ReadFile(dir.file("on.wav")), tone) << "an input is never written over";
}

// The names in dir, sorted.
std::vector<std::string> Names(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool WriteAll(int fd, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (written < 0) {
            return false;
        }
        at += static_cast<std::size_t>(written);
    }
    return true;
}

TEST(ExitStatus, AnInterruptLeavesNoOutputInPartUnlessIgnoredFromTheStart)
{
    fixtures::TempDir audio;
    WriteTone(audio.file("on.wav"), -23.0);
    const std::string tone = fixtures::ReadFile(audio.file("on.wav"));
    // The pipe holds 64 KiB: once the first MiB is written, the run has read
    // most of it, and so has opened its outputs and is measuring.
    const std::size_t first = std::size_t{1} << 20;
    ASSERT_GT(tone.size(), first);
    const struct {
        int signal;
        bool ignored;  // as nohup, or a shell's background job, starts a program
    } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGINT, true}, {SIGTERM, true}};
    // A run that ends early closes the pipe: the write fails, and the test
    // says so.
    const auto pipeWas = std::signal(SIGPIPE, SIG_IGN);
    for (const auto& c : cases) {
        const std::string name = std::string(strsignal(c.signal)) + (c.ignored ? ", ignored" : "");
        fixtures::TempDir dir;
        const std::string folder = dir.file("").string();
        int pipe[2];
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(c.signal, c.ignored ? SIG_IGN : SIG_DFL);
            if (::dup2(pipe[0], STDIN_FILENO) < 0 || ::chdir(folder.c_str()) != 0) {
                ::_exit(126);
            }
            // Every output the command line takes.
            ::execl(QUORL_REPORT_PATH, QUORL_REPORT_PATH, "-o", "r.html", "--json", "r.json", "--csv",
                    "r.csv", "/dev/stdin", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe[0]);
        EXPECT_TRUE(WriteAll(pipe[1], tone.substr(0, first))) << name;
        EXPECT_EQ(Names(folder).size(), 3u) << name << ": a temporary of each output";
        ::kill(child, c.signal);
        if (c.ignored) {
            EXPECT_TRUE(WriteAll(pipe[1], tone.substr(first))) << name;
        }
        ::close(pipe[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": status " << status;
            EXPECT_EQ(Names(folder), (std::vector<std::string>{"r.csv", "r.html", "r.json"})) << name;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << name << ": status " << status;
            EXPECT_EQ(Names(folder), std::vector<std::string>{}) << name;
        }
    }
    std::signal(SIGPIPE, pipeWas);
}

}  // namespace
