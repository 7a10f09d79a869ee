#include "AudioFormat.h"

#include <cmath>

bool IsInterleavedFloat32(const AudioStreamBasicDescription& format)
{
    const std::uint64_t frameBytes = std::uint64_t{4} * format.mChannelsPerFrame;
    return format.mFormatID == kAudioFormatLinearPCM &&
           format.mFormatFlags == (kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked) &&
           format.mBitsPerChannel == 32 && format.mChannelsPerFrame >= 1 &&
           format.mFramesPerPacket == 1 && format.mBytesPerFrame == frameBytes &&
           format.mBytesPerPacket == frameBytes && std::isfinite(format.mSampleRate) &&
           format.mSampleRate > 0.0;
}
