#include "base/AudioStatus.h"

AudioStatusReason StatusReason(AudioStatus status)
{
    switch (status) {
    case 0: return AudioStatusReason::None;
    case kAudioFileErr_NoSuchFile: return AudioStatusReason::NoSuchFile;
    case kAudioFileErr_PermissionDenied: return AudioStatusReason::PermissionDenied;
    case kAudioFileErr_IsDirectory: return AudioStatusReason::IsDirectory;
    case kAudioFileErr_NotAudio: return AudioStatusReason::NotAudio;
    case kAudioFileErr_DamagedData: return AudioStatusReason::DamagedData;
    case kAudioFileErr_LayoutChanged: return AudioStatusReason::LayoutChanged;
    case kAudioErr_UnsupportedSampleRate: return AudioStatusReason::UnsupportedSampleRate;
    case kAudioErr_UnsupportedChannelCount: return AudioStatusReason::UnsupportedChannelCount;
    case kAudioErr_OutOfMemory: return AudioStatusReason::OutOfMemory;
    default: return AudioStatusReason::Other;
    }
}
