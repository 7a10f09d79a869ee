/*
 * Builds and recognises the one stream description this layer accepts, packed native float with a
 * single frame per packet, so that packet size and frame size are equal.
 */
#include "base/AudioFormat.h"

#include "base/Units.h"

#include <cmath>

bool IsInterleavedFloat32(const AudioStreamBasicDescription& format)
{
    // Computed in 64 bits so that a huge channel count cannot wrap to a small size that happens to
    // match the 32-bit fields.
    const std::uint64_t frameBytes = std::uint64_t{kBytesPerSample} * format.mChannelsPerFrame;
    // The flags must equal this pair exactly: a further flag, such as one for another byte order
    // or for separate channel buffers, makes the format fail.
    return format.mFormatID == kAudioFormatLinearPCM &&
           format.mFormatFlags == (kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked) &&
           format.mBitsPerChannel == 8 * kBytesPerSample && format.mChannelsPerFrame >= 1 &&
           format.mFramesPerPacket == 1 && format.mBytesPerFrame == frameBytes &&
           format.mBytesPerPacket == frameBytes && std::isfinite(format.mSampleRate) &&
           format.mSampleRate > 0.0;
}

AudioStreamBasicDescription InterleavedFloat32Format(double sampleRate, std::uint32_t channels)
{
    const std::uint32_t frameBytes = FrameBytes(channels);
    return {sampleRate,
            kAudioFormatLinearPCM,
            kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked,
            frameBytes,
            1,
            frameBytes,
            channels,
            8 * kBytesPerSample,
            0};
}
