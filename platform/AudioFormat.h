// Stream descriptions, buffer lists and status codes shared by the audio file
// service and the sample-rate converter.
#pragma once

#include <cstdint>

// Result of every platform call: 0 is success, anything else names the failure.
// Failures inside FFmpeg travel up as FFmpeg's own (negative) error codes,
// but for the reasons named below.
using AudioStatus = std::int32_t;

constexpr AudioStatus FourCharCode(const char (&code)[5])
{
    return static_cast<AudioStatus>(static_cast<std::uint32_t>(code[0]) << 24 |
                                    static_cast<std::uint32_t>(code[1]) << 16 |
                                    static_cast<std::uint32_t>(code[2]) << 8 |
                                    static_cast<std::uint32_t>(code[3]));
}

// A property ID that the callee does not know.
constexpr AudioStatus kAudioErr_UnknownProperty = FourCharCode("prp?");
// A property value whose size does not match the property.
constexpr AudioStatus kAudioErr_BadPropertySize = FourCharCode("siz!");
// A stream description or buffer list that the callee cannot work with.
constexpr AudioStatus kAudioErr_FormatNotSupported = FourCharCode("fmt?");
// A call made before the object was ready for it.
constexpr AudioStatus kAudioErr_NotReady = FourCharCode("rdy?");
// A null or inconsistent argument.
constexpr AudioStatus kAudioErr_InvalidParameter = FourCharCode("par?");
// A stream at a sample rate, or with a number of channels, that the callee
// cannot measure or process.
constexpr AudioStatus kAudioErr_UnsupportedSampleRate = FourCharCode("rat?");
constexpr AudioStatus kAudioErr_UnsupportedChannelCount = FourCharCode("chn?");

// Why a file could not be read, in terms a front end can name in plain words.
// Other failures keep the failing library's own code.
//
// No file exists at the path.
constexpr AudioStatus kAudioFileErr_NoSuchFile = FourCharCode("fil?");
// The file holds no audio stream that can be decoded: not audio at all, or
// a container without an audio stream.
constexpr AudioStatus kAudioFileErr_NotAudio = FourCharCode("aud?");
// The data of the audio stream is damaged: a demuxer or decoder rejected it
// or reported an error on it, or a sample is not a finite number.
constexpr AudioStatus kAudioFileErr_DamagedData = FourCharCode("dmg!");
// The channel layout changes mid-stream to one that is not part of the first:
// such a programme cannot be measured without a remix.
constexpr AudioStatus kAudioFileErr_LayoutChanged = FourCharCode("lay!");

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
