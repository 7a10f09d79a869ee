#include "StatusName.h"

#include "ExtAudioProcessor.h"

#include <array>
#include <cerrno>
#include <utility>

const char* StatusName(AudioStatus status)
{
    // The file service hands on the system's refusal to open a file as its
    // error number, negated.
    static const std::array<std::pair<AudioStatus, const char*>, 14> kNames = {{
        {0, "ok"},
        {kAudioFileErr_NoSuchFile, "no_such_file"},
        {-EACCES, "permission_denied"},
        {-EISDIR, "is_a_directory"},
        {kAudioFileErr_NotAudio, "not_audio"},
        {kAudioFileErr_DamagedData, "damaged_data"},
        {kAudioFileErr_LayoutChanged, "layout_changed"},
        {kAudioErr_UnsupportedSampleRate, "unsupported_sample_rate"},
        {kAudioErr_UnsupportedChannelCount, "unsupported_channel_count"},
        {kAudioErr_FormatNotSupported, "format_not_supported"},
        {kAudioErr_InvalidParameter, "invalid_parameter"},
        {kAudioErr_NotReady, "not_ready"},
        {kAudioErr_UnknownProperty, "unknown_property"},
        {kExtAudioErr_MeterOrMemory, "meter_or_memory"},
    }};
    for (const auto& [code, name] : kNames) {
        if (code == status) {
            return name;
        }
    }
    return "failed";
}
