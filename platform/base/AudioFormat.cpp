#include "base/AudioFormat.h"

#include <cmath>

bool IsInterleavedFloat32(const AudioStreamBasicDescription& format)
{
    const std::uint64_t frameBytes = std::uint64_t{4} * format.mChannelsPerFrame;
    return format.mFormatID == kAudioFormatLinearPCM &&
           format.mFormatFlags == (kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked) &&
           format.mBitsPerChannel == 32 && format.mChannelsPerFrame >= 1 && format.mFramesPerPacket == 1 &&
           format.mBytesPerFrame == frameBytes && format.mBytesPerPacket == frameBytes &&
           std::isfinite(format.mSampleRate) && format.mSampleRate > 0.0;
}

AudioStreamBasicDescription InterleavedFloat32Format(double sampleRate, std::uint32_t channels)
{
    const std::uint32_t frameBytes = 4 * channels;
    return {sampleRate,
            kAudioFormatLinearPCM,
            kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked,
            frameBytes,
            1,
            frameBytes,
            channels,
            32,
            0};
}
