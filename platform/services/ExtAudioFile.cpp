#include "services/ExtAudioFile.h"

#include "base/ChannelPosition.h"
#include "base/OutOfMemory.h"
#include "decode/AudioDecoder.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <utility>

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// A fuzz input of a few kilobytes can decode to minutes of audio (a FLAC
// frame of one constant, silence in Monkey's Audio), and the fuzzer spends
// its time in the loops over samples instead of in the parsing it steers.
// A fuzz build reads at most three fills of the engine's largest buffer and
// a little over, so that every path between fills is still taken.
constexpr std::uint64_t kFuzzReadLimitFrames = 600000;
#endif

struct ExtAudioFile {
    std::unique_ptr<AudioDecoder> decoder;
    bool clientFormatSet = false;
    // The file's tracks, described when first asked for.
    std::unique_ptr<FileTracks> tracks = nullptr;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    std::uint64_t framesLeft = kFuzzReadLimitFrames;
#endif
};

namespace {

template <typename T>
AudioStatus CopyOut(const T* value, std::size_t count, std::uint32_t* ioSize, void* out)
{
    if (!ioSize || !out) {
        return kAudioErr_InvalidParameter;
    }
    if (*ioSize != sizeof(T) * count) {
        return kAudioErr_BadPropertySize;
    }
    std::memcpy(out, value, sizeof(T) * count);
    return 0;
}

}  // namespace

AudioStatus ExtAudioFileOpenURL(CFURLRef url, ExtAudioFileRef* outExtAudioFile)
{
    if (!url || !outExtAudioFile) {
        return kAudioErr_InvalidParameter;
    }
    return StatusOrOutOfMemory([&] {
        std::unique_ptr<AudioDecoder> decoder;
        if (const AudioStatus err = OpenAudioDecoder(url->path, &decoder)) {
            return err;
        }
        *outExtAudioFile = new ExtAudioFile{std::move(decoder)};
        return AudioStatus{0};
    });
}

AudioStatus OpenAudioFileSelection(CFURLRef url, const AudioSelection& selection,
                                   ExtAudioFileRef* outExtAudioFile)
{
    if (!url || !outExtAudioFile) {
        return kAudioErr_InvalidParameter;
    }
    return StatusOrOutOfMemory([&] {
        std::unique_ptr<AudioDecoder> decoder;
        if (const AudioStatus err = OpenSelectionDecoder(url->path, selection, &decoder)) {
            return err;
        }
        *outExtAudioFile = new ExtAudioFile{std::move(decoder)};
        return AudioStatus{0};
    });
}

AudioStatus ListAudioFileTracks(CFURLRef url, FileTracks* outTracks)
{
    if (!url || !outTracks) {
        return kAudioErr_InvalidParameter;
    }
    return StatusOrOutOfMemory([&] { return ListFileTracks(url->path, outTracks); });
}

AudioStatus LayoutChannelPositions(const std::string& name, std::vector<ChannelPosition>* outPositions,
                                   std::string* outName)
{
    if (!outPositions || !outName) {
        return kAudioErr_InvalidParameter;
    }
    return StatusOrOutOfMemory(
        [&] { return NamedLayoutPositions(name, outPositions, outName) ? 0 : kAudioErr_InvalidParameter; });
}

AudioStatus ExtAudioFileGetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID propertyID,
                                    std::uint32_t* ioPropertyDataSize, void* outPropertyData)
{
    if (!file) {
        return kAudioErr_InvalidParameter;
    }
    const DecodedStream& stream = file->decoder->stream();
    switch (propertyID) {
    case kExtAudioFileProperty_FileDataFormat: {
        const AudioStreamBasicDescription format =
            InterleavedFloat32Format(stream.sampleRate, stream.channels);
        return CopyOut(&format, 1, ioPropertyDataSize, outPropertyData);
    }
    case kExtAudioFileProperty_FileLengthFrames:
        return CopyOut(&stream.lengthFrames, 1, ioPropertyDataSize, outPropertyData);
    case kExtAudioFileProperty_ChannelPositions:
        return CopyOut(stream.positions.data(), stream.positions.size(), ioPropertyDataSize, outPropertyData);
    case kExtAudioFileProperty_ContainerName:
    case kExtAudioFileProperty_CodecName:
    case kExtAudioFileProperty_ChannelLayoutName: {
        const std::string& name = propertyID == kExtAudioFileProperty_ContainerName ? stream.container
                                  : propertyID == kExtAudioFileProperty_CodecName   ? stream.codec
                                                                                    : stream.layout;
        const CFStringRef text = name.c_str();
        return CopyOut(&text, 1, ioPropertyDataSize, outPropertyData);
    }
    case kExtAudioFileProperty_FileTracks: {
        if (const AudioStatus err = StatusOrOutOfMemory([&] {
                if (!file->tracks) {
                    auto tracks = std::make_unique<FileTracks>();
                    file->decoder->describeTracks(tracks.get());
                    file->tracks = std::move(tracks);
                }
                return AudioStatus{0};
            })) {
            return err;
        }
        const FileTracks* tracks = file->tracks.get();
        return CopyOut(&tracks, 1, ioPropertyDataSize, outPropertyData);
    }
    case kExtAudioFileProperty_SelectionSpan: {
        const SelectionSpan span = file->decoder->span();
        return CopyOut(&span, 1, ioPropertyDataSize, outPropertyData);
    }
    default: return kAudioErr_UnknownProperty;
    }
}

AudioStatus ExtAudioFileSetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID propertyID,
                                    std::uint32_t propertyDataSize, const void* propertyData)
{
    if (!file || !propertyData) {
        return kAudioErr_InvalidParameter;
    }
    if (propertyID != kExtAudioFileProperty_ClientDataFormat) {
        return kAudioErr_UnknownProperty;
    }
    if (propertyDataSize != sizeof(AudioStreamBasicDescription)) {
        return kAudioErr_BadPropertySize;
    }
    AudioStreamBasicDescription format;
    std::memcpy(&format, propertyData, sizeof format);
    const DecodedStream& stream = file->decoder->stream();
    if (!IsInterleavedFloat32(format) || format.mSampleRate != stream.sampleRate ||
        format.mChannelsPerFrame != stream.channels) {
        return kAudioErr_FormatNotSupported;
    }
    file->clientFormatSet = true;
    return 0;
}

AudioStatus ExtAudioFileRead(ExtAudioFileRef file, std::uint32_t* ioNumberFrames, AudioBufferList* ioData)
{
    if (!file || !ioNumberFrames || !ioData || ioData->mNumberBuffers < 1) {
        return kAudioErr_InvalidParameter;
    }
    if (!file->clientFormatSet) {
        return kAudioErr_NotReady;
    }
    const DecodedStream& stream = file->decoder->stream();
    AudioBuffer& buffer = ioData->mBuffers[0];
    if (buffer.mNumberChannels != stream.channels) {
        return kAudioErr_FormatNotSupported;
    }
    const std::uint32_t frameBytes = 4 * stream.channels;
    std::uint32_t frames = std::min(*ioNumberFrames, buffer.mDataByteSize / frameBytes);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, file->framesLeft));
#endif
    if (frames > 0 && !buffer.mData) {
        return kAudioErr_InvalidParameter;
    }
    if (frames > 0) {
        if (const AudioStatus err = StatusOrOutOfMemory(
                [&] { return file->decoder->read(static_cast<float*>(buffer.mData), &frames); })) {
            return err;
        }
    }
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    file->framesLeft -= frames;
#endif
    *ioNumberFrames = frames;
    buffer.mDataByteSize = frames * frameBytes;
    return 0;
}

AudioStatus ExtAudioFileDispose(ExtAudioFileRef file)
{
    delete file;
    return 0;
}

AudioStatus GetFileTag(ExtAudioFileRef file, const char* key, CFStringRef* outValue)
{
    if (!file || !key || !outValue) {
        return kAudioErr_InvalidParameter;
    }
    *outValue = nullptr;
    for (const StreamTag& tag : file->decoder->stream().tags) {
        if (strcasecmp(tag.key.c_str(), key) == 0) {
            *outValue = tag.value.c_str();
            return 0;
        }
    }
    return 0;
}

AudioStatus GetHeaderGain(ExtAudioFileRef file, double* outGain, bool* outHas)
{
    if (!file || !outGain || !outHas) {
        return kAudioErr_InvalidParameter;
    }
    const std::optional<double>& gain = file->decoder->stream().headerGain;
    *outHas = gain.has_value();
    *outGain = gain.value_or(0.0);
    return 0;
}
