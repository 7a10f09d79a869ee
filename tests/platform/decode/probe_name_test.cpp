// The name FFmpeg's probe sees for a path: "input" and the path's extension
// where it is plain letters and digits, so that no path steers a demuxer
// into a protocol.

#include "decode/ProbeName.h"

#include <gtest/gtest.h>

namespace {

TEST(ProbeNameTest, TheExtensionOnlyWherePlain)
{
    const struct {
        const char* path;
        const char* probeName;
    } cases[] = {
        {"/music/take.wav", "input.wav"},
        {"take.FLAC", "input.FLAC"},
        {"a.tar.gz", "input.gz"},
        {"concat:a.wav|b.wav", "input.wav"},  // the protocol never reaches the probe
        {"rtsp:x", "input"},
        {"x.", "input"},
        {"noextension", "input"},
        {".hidden", "input.hidden"},
        {"dir.d/file", "input"},
        {"dir/", "input"},
        {"take.m4a?x=1", "input"},
        {"caf\xE9.w\xE9v", "input"},
        {"", "input"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProbeName(c.path), c.probeName) << "path: " << c.path;
    }
}

}  // namespace
