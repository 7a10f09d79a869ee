// quorl-report's exit status, run as a user runs it, on files a few seconds
// long: 0 when every file and set passes, 1 when one fails, 3 when one could
// not be measured (whatever else fails), 2 for a usage error or an output
// that is one of the files to measure (whatever is not measured).

#include "support/Fixtures.h"

#include <gtest/gtest.h>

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

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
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
        {"-o on.wav on.wav missing.wav", 2},
        {"-o out.html --target loud missing.wav", 2},
        {"-o out.html -j 0 missing.wav", 2},
    };
    const std::string tone = Read(dir.file("on.wav"));
    for (const auto& c : cases) {
        EXPECT_EQ(report(c.arguments), c.status) << c.arguments;
    }
    EXPECT_EQ(Read(dir.file("on.wav")), tone) << "an input is never written over";
}

}  // namespace
