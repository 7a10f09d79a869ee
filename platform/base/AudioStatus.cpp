/*
 * Holds the table that gives each named status its kind, script name and wording, and looks
 * statuses up in it. A status outside the table still gets a usable entry that carries its number.
 */
#include "base/AudioStatus.h"

// The array length is part of the type declared in the header, so a new row needs the number
// changed in both places. Rows with null words are those a front end words by number; the empty
// string belongs to success alone.
const std::array<StatusEntry, 17> kStatusTable = {{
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
}};

// A linear search that returns a copy of the matching row. Its text pointers refer to string
// literals, so they stay valid for the whole run.
StatusEntry DescribeStatus(AudioStatus status)
{
    for (const StatusEntry& entry : kStatusTable) {
        if (entry.status == status) {
            return entry;
        }
    }
    // The caller's status is kept here, so a negative library code can still be reported by its
    // number.
    return {status, StatusKind::Other, "failed", nullptr};
}
