// The converter's pull loop. Oversampling by 2 or 4 runs through our own
// half-band stages (Oversampler.h); between equal rates the frames are copied
// through. No other ratio is ever asked for, and none is taken.

#include "services/AudioConverter.h"

#include "base/OutOfMemory.h"
#include "dsp/Oversampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

struct AudioConverter {
    AudioStreamBasicDescription input;
    AudioStreamBasicDescription output;
    std::unique_ptr<Oversampler> oversampler;  // for x2 and x4; null between equal rates
    unsigned factor = 1;                       // of the oversampler

    // Where the stream stands, from one fill to the next: the input procedure
    // has supplied 0 frames, and the oversampler has been told that no input
    // follows.
    bool inputEnded = false;
    bool oversamplerEnded = false;
    // The second of two output frames made when a fill had room for one only;
    // the next fill puts it out first.
    std::vector<float> carry;
    bool carried = false;

    // The fill under way.
    AudioConverterComplexInputDataProc inputProc = nullptr;
    void* userData = nullptr;
    AudioStatus inputStatus = 0;
    bool invalidInputSize = false;

    // Asks the input procedure for up to wanted frames. Returns their count
    // and points *frames at them; 0 at the end of the input or on failure.
    std::size_t pull(std::size_t wanted, const void** frames);
};

std::size_t AudioConverter::pull(std::size_t wanted, const void** frames)
{
    *frames = nullptr;
    if (inputEnded || inputStatus != 0) {
        return 0;
    }
    const std::uint32_t frameBytes = input.mBytesPerFrame;
    std::uint32_t count = static_cast<std::uint32_t>(
        std::min<std::size_t>(wanted, std::numeric_limits<std::uint32_t>::max() / frameBytes));
    const std::uint32_t asked = count;
    AudioBufferList list{1, {{input.mChannelsPerFrame, 0, nullptr}}};
    inputStatus = inputProc(this, &count, &list, nullptr, userData);
    if (inputStatus != 0) {
        return 0;
    }
    // A count beyond what was asked for, or beyond what the bytes hold, is cut
    // to both; the frames kept are converted and the fill reports the
    // mismatch.
    const AudioBuffer& supplied = list.mBuffers[0];
    const std::uint32_t held = supplied.mData ? supplied.mDataByteSize / frameBytes : 0;
    if (count > asked || count > held) {
        invalidInputSize = true;
        count = std::min(asked, held);
    }
    if (count == 0) {
        inputEnded = true;
        return 0;
    }
    *frames = supplied.mData;
    return count;
}

namespace {

std::size_t CopyThrough(AudioConverter& converter, std::uint8_t* out, std::size_t frames)
{
    const std::uint32_t frameBytes = converter.input.mBytesPerFrame;
    std::size_t produced = 0;
    while (produced < frames) {
        const void* in = nullptr;
        const std::size_t count = converter.pull(frames - produced, &in);
        if (count == 0) {
            break;
        }
        std::memcpy(out + produced * frameBytes, in, count * frameBytes);
        produced += count;
    }
    return produced;
}

// Puts out up to frames oversampled frames and returns their count.
//
// Each pass takes what the oversampler can make from the input it holds. Only
// when it makes nothing is the input procedure asked for more, enough for the
// room left: so the frames it supplied have all been used before it is called
// again, as the oversampler reads them where they lie. What a full fill leaves
// of them is used by the next fill.
//
// The oversampler puts out frames in pairs. With room for one frame only, a
// pair is made into carry, its first frame put out and its second kept for
// the start of the next fill.
//
// Once the input procedure has supplied 0 frames, the oversampler is told
// that nothing follows, which makes its last frames ready (those after them
// are silence), and drained; the fill that finds it drained and empty puts out
// nothing, which tells the caller that everything is out. A failing input
// procedure ends the fill at once, with what was made before.
std::size_t Oversample(AudioConverter& converter, float* out, std::size_t frames)
{
    Oversampler& oversampler = *converter.oversampler;
    const std::size_t channels = converter.output.mChannelsPerFrame;
    std::size_t produced = 0;
    if (converter.carried && frames > 0) {
        std::copy_n(converter.carry.begin() + static_cast<std::ptrdiff_t>(channels), channels, out);
        converter.carried = false;
        produced = 1;
    }
    while (produced < frames) {
        const std::size_t room = frames - produced;
        std::size_t count;
        if (room >= 2) {
            count = oversampler.read(out + produced * channels, room);
        } else {
            // Room for one frame: make two and keep the second.
            count = oversampler.read(converter.carry.data(), 2) / 2;
            std::copy_n(converter.carry.begin(), channels * count, out + produced * channels);
            converter.carried = count > 0;
        }
        produced += count;
        if (count > 0) {
            continue;
        }
        if (converter.inputEnded) {
            if (converter.oversamplerEnded) {
                break;
            }
            oversampler.end();
            converter.oversamplerEnded = true;
            continue;
        }
        const void* in = nullptr;
        const std::size_t pulled = converter.pull((room + converter.factor - 1) / converter.factor, &in);
        if (pulled > 0) {
            oversampler.write(static_cast<const float*>(in), pulled);
        } else if (converter.inputStatus != 0) {
            break;
        }
    }
    return produced;
}

std::size_t InputFramesFor(const AudioConverter& converter, std::size_t outputFrames)
{
    const double ratio = converter.input.mSampleRate / converter.output.mSampleRate;
    return static_cast<std::size_t>(std::ceil(static_cast<double>(outputFrames) * ratio));
}

}  // namespace

AudioStatus AudioConverterNew(const AudioStreamBasicDescription* inSourceFormat,
                              const AudioStreamBasicDescription* inDestinationFormat,
                              AudioConverterRef* outAudioConverter)
{
    if (!inSourceFormat || !inDestinationFormat || !outAudioConverter) {
        return kAudioErr_InvalidParameter;
    }
    if (!IsInterleavedFloat32(*inSourceFormat) || !IsInterleavedFloat32(*inDestinationFormat) ||
        inSourceFormat->mChannelsPerFrame != inDestinationFormat->mChannelsPerFrame) {
        return kAudioErr_FormatNotSupported;
    }
    const double ratio = inDestinationFormat->mSampleRate / inSourceFormat->mSampleRate;
    if (ratio != 1.0 && ratio != 2.0 && ratio != 4.0) {
        return kAudioErr_FormatNotSupported;
    }
    return StatusOrOutOfMemory([&] {
        auto converter = std::make_unique<AudioConverter>();
        converter->input = *inSourceFormat;
        converter->output = *inDestinationFormat;
        if (ratio != 1.0) {
            converter->factor = static_cast<unsigned>(ratio);
            converter->oversampler =
                std::make_unique<Oversampler>(converter->factor, inSourceFormat->mChannelsPerFrame);
            converter->carry.resize(2 * std::size_t{inSourceFormat->mChannelsPerFrame});
        }
        *outAudioConverter = converter.release();
        return AudioStatus{0};
    });
}

AudioStatus AudioConverterGetProperty(AudioConverterRef converter, AudioConverterPropertyID propertyID,
                                      std::uint32_t* ioPropertyDataSize, void* outPropertyData)
{
    if (!converter || !ioPropertyDataSize || !outPropertyData) {
        return kAudioErr_InvalidParameter;
    }
    switch (propertyID) {
    case kAudioConverterPropertyCalculateInputBufferSize: {
        if (*ioPropertyDataSize != sizeof(std::uint32_t)) {
            return kAudioErr_BadPropertySize;
        }
        std::uint32_t bytes;
        std::memcpy(&bytes, outPropertyData, sizeof bytes);
        const std::size_t frames = InputFramesFor(*converter, bytes / converter->output.mBytesPerFrame);
        const std::uint64_t inputBytes = std::uint64_t{frames} * converter->input.mBytesPerFrame;
        if (inputBytes > std::numeric_limits<std::uint32_t>::max()) {
            return kAudioErr_BadPropertySize;
        }
        bytes = static_cast<std::uint32_t>(inputBytes);
        std::memcpy(outPropertyData, &bytes, sizeof bytes);
        return 0;
    }
    case kAudioConverterCurrentInputStreamDescription:
        if (*ioPropertyDataSize != sizeof(AudioStreamBasicDescription)) {
            return kAudioErr_BadPropertySize;
        }
        std::memcpy(outPropertyData, &converter->input, sizeof converter->input);
        return 0;
    default: return kAudioErr_UnknownProperty;
    }
}

AudioStatus AudioConverterFillComplexBuffer(AudioConverterRef converter,
                                            AudioConverterComplexInputDataProc inputProc,
                                            void* inInputDataProcUserData,
                                            std::uint32_t* ioOutputDataPacketSize,
                                            AudioBufferList* outOutputData, AudioStreamPacketDescription*)
{
    if (!converter || !inputProc || !ioOutputDataPacketSize || !outOutputData ||
        outOutputData->mNumberBuffers < 1) {
        return kAudioErr_InvalidParameter;
    }
    AudioBuffer& out = outOutputData->mBuffers[0];
    const std::uint32_t frameBytes = converter->output.mBytesPerFrame;
    const std::uint32_t frames = std::min(*ioOutputDataPacketSize, out.mDataByteSize / frameBytes);
    if (frames > 0 && !out.mData) {
        return kAudioErr_InvalidParameter;
    }
    converter->inputProc = inputProc;
    converter->userData = inInputDataProcUserData;
    converter->inputStatus = 0;
    converter->invalidInputSize = false;

    std::size_t produced = 0;
    const AudioStatus grown = StatusOrOutOfMemory([&] {
        if (frames > 0 && converter->oversampler) {
            produced = Oversample(*converter, static_cast<float*>(out.mData), frames);
        } else if (frames > 0) {
            produced = CopyThrough(*converter, static_cast<std::uint8_t*>(out.mData), frames);
        }
        return AudioStatus{0};
    });
    *ioOutputDataPacketSize = static_cast<std::uint32_t>(produced);
    out.mDataByteSize = static_cast<std::uint32_t>(produced) * frameBytes;
    if (converter->inputStatus != 0) {
        return converter->inputStatus;
    }
    if (grown != 0) {
        return grown;
    }
    return converter->invalidInputSize ? kAudioConverterErr_InvalidInputSize : 0;
}

AudioStatus AudioConverterDispose(AudioConverterRef converter)
{
    delete converter;
    return 0;
}
