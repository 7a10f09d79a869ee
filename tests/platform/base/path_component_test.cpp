#include "base/PathComponent.h"

#include <gtest/gtest.h>

namespace {

TEST(PathComponentTest, LastComponentOfThePath)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/music/set/a.wav", "a.wav"},
        {"a.wav", "a.wav"},
        {"dir/", "dir"},
        {"dir///", "dir"},
        {"/", "/"},
        {"///", "/"},
        {"a//b", "b"},
        {"", ""},
        {"./x.flac", "x.flac"},
        {"caf\xE9.wav", "caf\xE9.wav"},
        {"http://host/x", "x"},
        {"-h", "-h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lastPathComponent(c.path), c.name) << "path: " << c.path;
    }
}

}  // namespace
