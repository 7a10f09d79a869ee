// Every status a measurement can end with, as a front end tells it: its
// kind, its stable name and its words, from the one table.

#include "base/AudioStatus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(StatusTableTest, EveryStatusHasItsKindNameAndWords)
{
    const StatusEntry expected[] = {
        {0, StatusKind::None, "ok", ""},
        {kAudioFileErr_NoSuchFile, StatusKind::NoSuchFile, "no_such_file", "no such file"},
        {kAudioFileErr_PermissionDenied, StatusKind::PermissionDenied, "permission_denied", "cannot be read"},
        {kAudioFileErr_IsDirectory, StatusKind::IsDirectory, "is_a_directory", "a directory"},
        {kAudioFileErr_NotAudio, StatusKind::NotAudio, "not_audio", "not audio"},
        {kAudioFileErr_DamagedData, StatusKind::DamagedData, "damaged_data", "damaged data"},
        {kAudioFileErr_LayoutChanged, StatusKind::LayoutChanged, "layout_changed", "a layout that changes"},
        {kAudioFileErr_NotInFile, StatusKind::NotInFile, "bad_request", "not in the file"},
        {kAudioErr_UnsupportedSampleRate, StatusKind::UnsupportedSampleRate, "unsupported_sample_rate",
         "a sample rate that cannot be measured"},
        {kAudioErr_UnsupportedChannelCount, StatusKind::UnsupportedChannelCount, "unsupported_channel_count",
         "more channels than can be measured"},
        {kAudioErr_OutOfMemory, StatusKind::OutOfMemory, "out_of_memory", "out of memory"},
        {kAudioErr_FormatNotSupported, StatusKind::Other, "format_not_supported", nullptr},
        {kAudioErr_InvalidParameter, StatusKind::Other, "invalid_parameter", nullptr},
        {kAudioErr_NotReady, StatusKind::Other, "not_ready", nullptr},
        {kAudioErr_UnknownProperty, StatusKind::Other, "unknown_property", nullptr},
        {kAudioErr_BadPropertySize, StatusKind::Other, "bad_property_size", nullptr},
        {kEngineErr_MeterOrMemory, StatusKind::Other, "meter_or_memory", nullptr},
    };
    ASSERT_EQ(kStatusTable.size(), std::size(expected)) << "each status of the table has its row here";
    for (const StatusEntry& row : expected) {
        const StatusEntry entry = DescribeStatus(row.status);
        EXPECT_EQ(entry.status, row.status) << row.name;
        EXPECT_EQ(entry.kind, row.kind) << row.name;
        EXPECT_STREQ(entry.name, row.name);
        EXPECT_STREQ(entry.words, row.words) << row.name;
    }
    EXPECT_EQ(kStatusTable.front().status, 0);

    std::set<AudioStatus> statuses;
    std::set<std::string> names;
    for (const StatusEntry& entry : kStatusTable) {
        EXPECT_TRUE(statuses.insert(entry.status).second) << "status " << entry.status << " twice";
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice";
        EXPECT_NE(std::string(entry.name), "failed") << "the name of a status not in the table";
        // Only the failures of no words of their own are of no kind of their own.
        EXPECT_EQ(entry.words == nullptr, entry.kind == StatusKind::Other) << entry.name;
    }
}

TEST(StatusTableTest, AStatusNotInTheTableIsAFailureOfNoName)
{
    for (const AudioStatus status : {-EIO, -0x20464f45 /* FFmpeg's own tag, negated */, 2, -1}) {
        const StatusEntry entry = DescribeStatus(status);
        EXPECT_EQ(entry.status, status);
        EXPECT_EQ(entry.kind, StatusKind::Other) << status;
        EXPECT_STREQ(entry.name, "failed") << status;
        EXPECT_EQ(entry.words, nullptr) << status;
    }
}

}  // namespace
