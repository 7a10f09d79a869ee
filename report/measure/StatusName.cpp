/*
 * Gives a status two forms: a fixed name for scripts and a kind for the report's words. Both
 * functions start from StatusReason, but only StatusName goes on to look up the code itself when
 * the reason is Other. The two switches are separate, so a new reason needs a case in each.
 */
#include "measure/StatusName.h"

#include "engine/ExtAudioProcessor.h"

#include <array>
#include <utility>

namespace {

// Failures the layer gives no reason of its own, by their code.
const char* OtherName(AudioStatus status)
{
    // The size must match the entries: a spare element would hold code 0 with a null name.
    static const std::array<std::pair<AudioStatus, const char*>, 5> kNames = {{
        {kAudioErr_FormatNotSupported, "format_not_supported"},
        {kAudioErr_InvalidParameter, "invalid_parameter"},
        {kAudioErr_NotReady, "not_ready"},
        {kAudioErr_UnknownProperty, "unknown_property"},
        {kEngineErr_MeterOrMemory, "meter_or_memory"},
    }};
    for (const auto& [code, name] : kNames) {
        if (code == status) {
            return name;
        }
    }
    return "failed";
}

}  // namespace

const char* StatusName(AudioStatus status)
{
    // With no default label, a compiler that warns of unhandled enumerators points here when
    // AudioStatusReason grows.
    switch (StatusReason(status)) {
    case AudioStatusReason::None: return "ok";
    case AudioStatusReason::NoSuchFile: return "no_such_file";
    case AudioStatusReason::PermissionDenied: return "permission_denied";
    case AudioStatusReason::IsDirectory: return "is_a_directory";
    case AudioStatusReason::NotAudio: return "not_audio";
    case AudioStatusReason::DamagedData: return "damaged_data";
    case AudioStatusReason::LayoutChanged: return "layout_changed";
    case AudioStatusReason::UnsupportedSampleRate: return "unsupported_sample_rate";
    case AudioStatusReason::UnsupportedChannelCount: return "unsupported_channel_count";
    case AudioStatusReason::OutOfMemory: return "out_of_memory";
    case AudioStatusReason::Other: break;
    }
    // Reached for Other alone, so a code in the table is named by it only if StatusReason has no
    // reason for it.
    return OtherName(status);
}

Unmeasured UnmeasuredFor(AudioStatus status)
{
    switch (StatusReason(status)) {
    case AudioStatusReason::None: return Unmeasured::None;
    case AudioStatusReason::NoSuchFile: return Unmeasured::NoSuchFile;
    case AudioStatusReason::PermissionDenied: return Unmeasured::Unreadable;
    case AudioStatusReason::IsDirectory: return Unmeasured::Directory;
    case AudioStatusReason::NotAudio: return Unmeasured::NotAudio;
    case AudioStatusReason::DamagedData: return Unmeasured::Damaged;
    case AudioStatusReason::LayoutChanged: return Unmeasured::LayoutChanges;
    case AudioStatusReason::UnsupportedSampleRate: return Unmeasured::RateNotMeasurable;
    case AudioStatusReason::UnsupportedChannelCount: return Unmeasured::TooManyChannels;
    // Running out of memory has a name of its own in StatusName, but here it shares Failed with
    // the rest.
    case AudioStatusReason::OutOfMemory:
    case AudioStatusReason::Other: break;
    }
    return Unmeasured::Failed;
}
