// Stream descriptions and buffer lists shared by the audio file service and
// the sample-rate converter, and the statuses of both (AudioStatus.h).
#pragma once

#include "base/AudioStatus.h"

#include <cstdint>

// How the frames of a linear PCM stream are laid out, and their rate.
// 40 bytes: a double and eight 32-bit fields.
struct AudioStreamBasicDescription {
    double mSampleRate;
    std::uint32_t mFormatID;
    std::uint32_t mFormatFlags;
    std::uint32_t mBytesPerPacket;
    std::uint32_t mFramesPerPacket;
    std::uint32_t mBytesPerFrame;
    std::uint32_t mChannelsPerFrame;
    std::uint32_t mBitsPerChannel;
    std::uint32_t mReserved;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

constexpr std::uint32_t kAudioFormatLinearPCM = static_cast<std::uint32_t>(FourCharCode("lpcm"));
constexpr std::uint32_t kAudioFormatFlagIsFloat = 1u << 0;
constexpr std::uint32_t kAudioFormatFlagIsPacked = 1u << 3;

// True for interleaved, native-endian 32-bit float frames of at least one
// channel at a finite, positive rate: the one sample format this layer moves.
bool IsInterleavedFloat32(const AudioStreamBasicDescription& format);

// That format, at sampleRate with channels channels.
AudioStreamBasicDescription InterleavedFloat32Format(double sampleRate, std::uint32_t channels);

// One block of interleaved frames.
struct AudioBuffer {
    std::uint32_t mNumberChannels;
    std::uint32_t mDataByteSize;
    void* mData;
};

// The buffers a read or a conversion fills. Interleaved audio uses one.
struct AudioBufferList {
    std::uint32_t mNumberBuffers;
    AudioBuffer mBuffers[1];
};
