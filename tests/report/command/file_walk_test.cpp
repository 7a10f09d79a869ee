// What a run reports on: folders walked in order, links followed within
// them only, what is not a file left out and counted, lists read, the run's
// own files left out; and the options that change figures, as one text.

#include "ParsedOptions.h"
#include "command/FiguresFingerprint.h"
#include "command/FileWalk.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::vector<std::string> Paths(const std::vector<InputFile>& inputs)
{
    std::vector<std::string> paths;
    for (const InputFile& input : inputs) {
        paths.push_back(input.path);
    }
    return paths;
}

TEST(FileWalk, FoldersInTheOrderOfTheirNamesLinksWithinThem)
{
    const fixtures::TempDir dir;
    const fs::path music = dir.file("Music");
    for (const char* name : {"b/2.flac", "b/10.flac", "a/x.wav", "a/Sub/y.wav", "a-c/z.wav", "top.wav"}) {
        Touch(music / name);
    }
    Touch(dir.file("outside.wav"));
    fs::create_symlink("../top.wav", music / "a" / "in.wav");
    fs::create_symlink(dir.file("outside.wav"), music / "a" / "out.wav");
    fs::create_symlink("gone.wav", music / "a" / "nowhere.wav");
    fs::create_symlink("../b", music / "a" / "folder");
    ASSERT_EQ(::mkfifo((music / "b" / "pipe.wav").c_str(), 0600), 0);
    std::vector<InputFile> inputs;
    SkippedFiles skipped;
    const std::string root = music.string();
    AddPath(root, &inputs, &skipped);
    // Byte order, a folder's files where its name falls: "a" before "a-c",
    // "Sub" before "in.wav", "10" before "2".
    EXPECT_EQ(Paths(inputs),
              (std::vector<std::string>{root + "/a/Sub/y.wav", root + "/a/in.wav", root + "/a/x.wav",
                                        root + "/a-c/z.wav", root + "/b/10.flac", root + "/b/2.flac",
                                        root + "/top.wav"}));
    for (const InputFile& input : inputs) {
        EXPECT_FALSE(input.named) << input.path;
        EXPECT_EQ(input.refused, 0) << input.path;
    }
    EXPECT_EQ(skipped.notFollowed, 4u) << "out, nowhere, the folder and the pipe";
    EXPECT_EQ(skipped.notAudio, 0u) << "that is for the measurement to find";

    // Spelled as given; a file or a path that is not there named as it is.
    inputs.clear();
    skipped = {};
    AddPath(root + "/b/", &inputs, &skipped);
    AddPath(root + "/top.wav", &inputs, &skipped);
    AddPath(root + "/missing.wav", &inputs, &skipped);
    EXPECT_EQ(Paths(inputs), (std::vector<std::string>{root + "/b/10.flac", root + "/b/2.flac",
                                                       root + "/top.wav", root + "/missing.wav"}));
    EXPECT_FALSE(inputs[1].named);
    EXPECT_TRUE(inputs[2].named);
    EXPECT_TRUE(inputs[3].named);
    EXPECT_EQ(skipped.notFollowed, 1u) << "the pipe";
}

TEST(FileWalk, AFolderThatCannotBeListedHasItsRow)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root lists every folder";
    }
    const fixtures::TempDir dir;
    Touch(dir.file("Music/locked/a.wav"));
    fs::permissions(dir.file("Music/locked"), fs::perms::none);
    std::vector<InputFile> inputs;
    SkippedFiles skipped;
    AddPath(dir.file("Music").string(), &inputs, &skipped);
    fs::permissions(dir.file("Music/locked"), fs::perms::owner_all);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].path, dir.file("Music/locked").string());
    EXPECT_EQ(inputs[0].refused, kAudioFileErr_PermissionDenied);
}

TEST(FileWalk, TheRunsOwnFilesLeftOutOfTheFolders)
{
    const fixtures::TempDir dir;
    Touch(dir.file("Music/a.wav"));
    Touch(dir.file("Music/report.html"));
    Touch(dir.file("Music/loudness.db"));
    std::vector<InputFile> inputs;
    SkippedFiles skipped;
    AddPath(dir.file("Music").string(), &inputs, &skipped);
    AddPath(dir.file("Music/report.html").string(), &inputs, &skipped);
    LeaveOutOwnFiles(
        {dir.file("Music/./report.html").string(), "-", "", dir.file("Music/loudness.db").string()}, &inputs);
    EXPECT_EQ(Paths(inputs), (std::vector<std::string>{dir.file("Music/a.wav").string(),
                                                       dir.file("Music/report.html").string()}))
        << "found in the folder, left out; named, kept (and refused as an output)";
}

TEST(FileWalk, ListsOneALineOrEndedByNul)
{
    std::istringstream lines("a.wav\n\nb c.wav\nfolder\n");
    EXPECT_EQ(ReadPathList(lines, false), (std::vector<std::string>{"a.wav", "b c.wav", "folder"}));
    std::istringstream nuls(std::string("new\nline.wav\0b.wav\0\0", 20));
    EXPECT_EQ(ReadPathList(nuls, true), (std::vector<std::string>{"new\nline.wav", "b.wav"}));
}

TEST(FiguresFingerprint, OnlyWhatChangesTheFigures)
{
    Options options;
    EXPECT_EQ(FiguresFingerprint(options), "");
    // A target, the outputs, the sets, the series and the timelines change
    // no figure.
    options.series = true;
    options.sets = SetGrouping::ByFolder;
    options.target.integrated = -16.0;
    options.json = "r.json";
    options.timelines = Timelines::All;
    options.jobs = 3;
    EXPECT_EQ(FiguresFingerprint(options), "");
    options.dualMono = true;
    EXPECT_EQ(FiguresFingerprint(options), "dual-mono");
}

// The options as the command line gives them: each that changes the
// figures in one spelling, whatever spelling it was given in.
Options ParsedOptions(std::vector<const char*> args)
{
    args.push_back("a.wav");
    const Parsed parsed = Parse(args);
    EXPECT_EQ(parsed.status, -1) << parsed.err;
    return parsed.options;
}

TEST(FiguresFingerprint, TheRangeInOneSpelling)
{
    const struct {
        std::vector<const char*> args;
        const char* fingerprint;
    } cases[] = {
        {{"--start", "10"}, "start=10"},
        {{"--start", "10.0", "--end", "01:35.5"}, "start=10 end=95.5"},
        {{"--end", "0.1"}, "end=0.1"},
        {{"--dual-mono", "--start", "10:00:50:00", "--end", "10:59:59;29"},
         "dual-mono start=10:00:50:00 end=10:59:59;29"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FiguresFingerprint(ParsedOptions(c.args)), c.fingerprint) << c.args[1];
    }
}

TEST(ProgrammeKey, ItsLabelAndItsChannelsInOneSpelling)
{
    EXPECT_EQ(ProgrammeKey(nullptr), "");
    const struct {
        const char* programme;
        const char* key;
    } cases[] = {
        {"stereo=1,2", "stereo=1,2"},
        {"all=1-3", "all=1,2,3"},
        {"dialogue=1:3-4,2:5-5,3@stereo", "dialogue=1:3-4,2:5,3@stereo"},
        {"M&E=9,10@5.1(side)", "M&E=9,10@5.1(side)"},
    };
    for (const auto& c : cases) {
        const Options options = ParsedOptions({"--programme", c.programme});
        ASSERT_EQ(options.programmes.size(), 1u) << c.programme;
        EXPECT_EQ(ProgrammeKey(&options.programmes[0]), c.key) << c.programme;
    }
}

}  // namespace
