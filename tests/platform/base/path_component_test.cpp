#include "base/PathComponent.h"

#include <gtest/gtest.h>

namespace {

// A path split into its folder and its last component, the slashes that
// end it or run together before that component ignored.
TEST(PathComponentTest, FolderAndLastComponentOfThePath)
{
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/music/set/a.wav", "/music/set", "a.wav"},
        {"a.wav", "", "a.wav"},
        {"dir/", "", "dir"},
        {"dir///", "", "dir"},
        {"music/dir/", "music", "dir"},
        {"music//a.wav", "music", "a.wav"},
        {"/a.wav", "/", "a.wav"},
        {"//a.wav", "/", "a.wav"},
        {"/dir/", "/", "dir"},
        {"/", "/", "/"},
        {"///", "/", "/"},
        {"a//b", "a", "b"},
        {"", "", ""},
        {"./x.flac", ".", "x.flac"},
        {"../x.flac", "..", "x.flac"},
        {"caf\xE9/caf\xE9.wav", "caf\xE9", "caf\xE9.wav"},
        {"http://host/x", "http://host", "x"},
        {"-h", "", "-h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lastPathComponent(c.path), c.name) << "path: " << c.path;
        EXPECT_EQ(deletingLastPathComponent(c.path), c.folder) << "path: " << c.path;
    }
}

}  // namespace
