/*
 * Supplies the oversampling converter on demand and measures the native-rate frames on the way.
 * Each call reads one piece of the file into the context's buffer, counts it, scans it if asked,
 * records it on the meter, and then lends the same buffer to the converter. The count and the peak
 * run on in the context from call to call, so a context serves a single pass over a file.
 */
#include "engine/ExtAudioConvCallback.h"

#include "dsp/VectorKernels.h"
#include "services/NotificationCenter.h"

#include <algorithm>

namespace {

// Posts the percentage of the reported length read so far. A stated length
// is seldom exact (an MP3's counts padding the decoder drops, a container's
// is rounded), so no percentage passes 100, and the end of the file, once
// read, is 100. Not finite where the length is not known.
void PostProgress(const ExtAudioConvContext& context, bool atEnd)
{
    // A length of 0 gives inf, or nan before any frame is read; PrintProgress drops both.
    double percent =
        100.0 * static_cast<double>(context.framesRead) / static_cast<double>(context.fileLengthFrames);
    if (context.fileLengthFrames > 0) {
        percent = atEnd ? 100.0 : std::min(percent, 100.0);
    }
    const auto shown = static_cast<float>(percent);
    if (context.progress) {
        context.progress(shown, context.progressData);
        return;
    }
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberFloatType, &shown);
    CFNotificationCenterPostNotification(CFNotificationCenterGetLocalCenter(), kProgressNotification, number,
                                         nullptr, true);
    // If the number could not be created, the notification goes out with a null object, which
    // observers must allow for; CFRelease must not be given null.
    if (number) {
        CFRelease(number);
    }
}

}  // namespace

AudioStatus ExtAudioConvCallback(AudioConverterRef converter, std::uint32_t* ioNumberDataPackets,
                                 AudioBufferList* ioData, AudioStreamPacketDescription**, void* inUserData)
{
    auto& context = *static_cast<ExtAudioConvContext*>(inUserData);
    std::uint32_t frames = *ioNumberDataPackets;

    AudioStreamBasicDescription inputFormat;
    std::uint32_t size = sizeof inputFormat;
    if (const AudioStatus err = AudioConverterGetProperty(
            converter, kAudioConverterCurrentInputStreamDescription, &size, &inputFormat)) {
        return err;
    }
    const std::uint32_t channels = inputFormat.mChannelsPerFrame;
    const std::uint32_t frameBytes = inputFormat.mBytesPerFrame;

    frames = std::min(frames, context.inputBufferCapacity / frameBytes);
    // Kept because the read overwrites frames: getting 0 back means the end of the file only when
    // some were asked for.
    const bool asked = frames > 0;
    AudioBufferList fileData{1, {{channels, frames * frameBytes, context.inputBuffer}}};
    if (const AudioStatus err = ExtAudioFileRead(context.file, &frames, &fileData)) {
        return err;
    }
    context.framesRead += frames;
    if (context.scanSamples) {
        context.samplePeak = ScanPeak(static_cast<const float*>(context.inputBuffer),
                                      std::size_t{frames} * channels, context.samplePeak);
    }
    if (const AudioStatus err = context.recorder->record(
            context.meter, static_cast<const float*>(context.inputBuffer), frames, channels)) {
        return err;
    }
    PostProgress(context, asked && frames == 0);

    // Nothing is copied, and the next call overwrites these frames. Zero frames with status 0 tell
    // the converter that its input has ended.
    ioData->mBuffers[0].mData = context.inputBuffer;
    ioData->mBuffers[0].mDataByteSize = frames * frameBytes;
    *ioNumberDataPackets = frames;
    return 0;
}
