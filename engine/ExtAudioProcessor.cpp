#include "engine/ExtAudioProcessor.h"

#include "base/OutOfMemory.h"
#include "base/Units.h"
#include "dsp/VectorKernels.h"
#include "engine/ChannelRoles.h"
#include "engine/ExtAudioConvCallback.h"
#include "engine/Handles.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// Output frames asked of each fill, per unit of oversampling.
constexpr std::uint32_t kFillFramesPerFactor = 192000;

// The lowest sample rate measured. libebur128 designs its K-weighting for
// the file's rate; below twice the shelf's 1681 Hz the filter is unstable
// (+inf, or nan for the range), and above that it reads a 997 Hz tone, the
// reference of K-weighting, further from its loudness at 48 kHz the lower
// the rate goes: 5226 Hz is the lowest rate from which on it reads within
// 0.1 LU (-0.0999 LU; 5225 Hz -0.1000, 5 kHz -0.116, 4 kHz -0.160).
constexpr double kMinMeasuredRate = 5226.0;
// The highest sample rate libebur128 accepts (the most channels are
// ChannelRoles.h's).
constexpr double kMeterMaxRate = 2822400.0;

std::uint32_t OversamplingFactor(double rate)
{
    if (rate <= 48000.0) {
        return 4;
    }
    return rate <= 96000.0 ? 2 : 1;
}

// A format that cannot be measured is refused before anything is allocated
// for it. Returns 0 for one that can.
AudioStatus UnmeasurableFormat(double rate, std::uint32_t channels)
{
    if (!std::isfinite(rate) || rate < kMinMeasuredRate || rate > kMeterMaxRate) {
        return kAudioErr_UnsupportedSampleRate;
    }
    return channels >= 1 && channels <= kMeterMaxChannels ? 0 : kAudioErr_UnsupportedChannelCount;
}

// So the output buffer's size always fits its 32-bit byte count.
static_assert(std::uint64_t{4} * kFillFramesPerFactor * FrameBytes(kMeterMaxChannels) <=
              std::numeric_limits<std::uint32_t>::max());

}  // namespace

AudioStatus ExtAudioReader(const std::string& path, double* outIL, double* outLRA, float* outMaxTP)
{
    MeasuredLoudness loudness;
    if (const AudioStatus err = MeasureLoudness(path, &loudness, nullptr)) {
        return err;
    }
    RoundLoudness(loudness, outIL, outLRA, outMaxTP);
    return 0;
}

void RoundLoudness(const MeasuredLoudness& loudness, double* outIL, double* outLRA, float* outMaxTP)
{
    *outIL = std::rint(10.0 * loudness.integrated) / 10.0;
    *outLRA = std::rint(10.0 * loudness.range.width) / 10.0;
    *outMaxTP = RoundedTruePeak(loudness.peak);
}

float RoundedTruePeak(float peak)
{
    return std::rintf(static_cast<float>(200.0 * std::log10(static_cast<double>(peak)))) / 10.0f;
}

namespace {

// What a front end asked besides the figures that the open file tells: its
// tracks and where its frames lay. Returns the file service's status.
AudioStatus DescribeTracksAndSpan(ExtAudioFileRef file, const MeasureExtras& extras)
{
    if (extras.tracks) {
        const FileTracks* tracks = nullptr;
        std::uint32_t size = sizeof tracks;
        if (const AudioStatus err =
                ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileTracks, &size, &tracks)) {
            return err;
        }
        if (const AudioStatus err = StatusOrOutOfMemory([&] {
                *extras.tracks = *tracks;
                return AudioStatus{0};
            })) {
            return err;
        }
    }
    if (extras.span) {
        std::uint32_t size = sizeof *extras.span;
        return ExtAudioFileGetProperty(file, kExtAudioFileProperty_SelectionSpan, &size, extras.span);
    }
    return 0;
}

// The measurement of the open file, which it holds until it returns; file
// is released after everything the measurement acquires.
AudioStatus MeasureOpenFile(FilePtr& file, MeasuredLoudness* outLoudness, LoudnessSeries* outSeries,
                            const MeasureExtras* extras)
{
    // Declared in the order of release: input buffer, meter, output buffer,
    // converter.
    ConverterPtr converter;
    BufferPtr outputBuffer;
    MeterPtr meter;
    BufferPtr inputBuffer;

    AudioStreamBasicDescription fileFormat;
    std::uint32_t size = sizeof fileFormat;
    if (const AudioStatus err =
            ExtAudioFileGetProperty(file.get(), kExtAudioFileProperty_FileDataFormat, &size, &fileFormat)) {
        return err;
    }
    const double rate = fileFormat.mSampleRate;
    const std::uint32_t channels = fileFormat.mChannelsPerFrame;
    if (const AudioStatus err = UnmeasurableFormat(rate, channels)) {
        return err;
    }

    const AudioStreamBasicDescription clientFormat = InterleavedFloat32Format(rate, channels);
    if (const AudioStatus err = ExtAudioFileSetProperty(file.get(), kExtAudioFileProperty_ClientDataFormat,
                                                        sizeof clientFormat, &clientFormat)) {
        return err;
    }

    const std::uint32_t factor = OversamplingFactor(rate);
    AudioStreamBasicDescription outputFormat = clientFormat;
    outputFormat.mSampleRate = factor * rate;
    {
        AudioConverterRef created = nullptr;
        const AudioStatus err = AudioConverterNew(&clientFormat, &outputFormat, &created);
        converter.reset(created);
        if (err) {
            return err;
        }
    }

    const std::uint32_t fillFrames = factor * kFillFramesPerFactor;
    const std::uint32_t outputBytes = fillFrames * FrameBytes(channels);
    outputBuffer.reset(std::malloc(outputBytes));
    if (!outputBuffer) {
        return kEngineErr_MeterOrMemory;
    }
    AudioBufferList outputData{1, {{channels, outputBytes, outputBuffer.get()}}};

    std::uint32_t inputBytes = outputBytes;
    size = sizeof inputBytes;
    if (const AudioStatus err = AudioConverterGetProperty(
            converter.get(), kAudioConverterPropertyCalculateInputBufferSize, &size, &inputBytes)) {
        return err;
    }
    inputBuffer.reset(std::malloc(inputBytes));
    if (!inputBuffer) {
        return kEngineErr_MeterOrMemory;
    }

    if (const AudioStatus err = CreateMeter(file.get(), rate, channels, extras && extras->dualMono, &meter)) {
        return err;
    }

    std::int64_t lengthFrames = 0;
    size = sizeof lengthFrames;
    if (const AudioStatus err = ExtAudioFileGetProperty(file.get(), kExtAudioFileProperty_FileLengthFrames,
                                                        &size, &lengthFrames)) {
        return err;
    }

    SeriesRecorder recorder(static_cast<unsigned long>(rate));
    ExtAudioConvContext context{file.get(),
                                inputBuffer.get(),
                                inputBytes,
                                meter.get(),
                                0,
                                lengthFrames,
                                &recorder,
                                extras ? extras->progress : nullptr,
                                extras ? extras->progressData : nullptr,
                                extras && extras->samplePeak,
                                0.0f};
    float peak = 0.0f;
    StepPeaks* steps = extras ? extras->peaks : nullptr;
    if (steps) {
        steps->start(std::uint64_t{factor} * recorder.stepFrames());
    }

    // Fill until the converter has nothing left: every frame read reaches the
    // meter, and every oversampled sample the scan, whatever length the file
    // claimed.
    std::uint32_t produced;
    do {
        produced = fillFrames;
        const AudioStatus status = AudioConverterFillComplexBuffer(converter.get(), ExtAudioConvCallback,
                                                                   &context, &produced, &outputData, nullptr);
        // Scanned before the status is looked at: a fill that reports
        // kAudioConverterErr_InvalidInputSize has still put out frames of the
        // file, and they count like those of any other fill.
        const AudioBuffer& out = outputData.mBuffers[0];
        if (!steps) {
            peak = ScanPeak(static_cast<const float*>(out.mData), std::size_t{produced} * out.mNumberChannels,
                            peak);
        } else if (!steps->scan(static_cast<const float*>(out.mData), produced, out.mNumberChannels)) {
            return kEngineErr_MeterOrMemory;
        }
        if (status != 0 && status != kAudioConverterErr_InvalidInputSize) {
            return status;
        }
    } while (produced > 0);
    if (steps) {
        if (!steps->finish()) {
            return kEngineErr_MeterOrMemory;
        }
        peak = steps->maximum();
    }

    if (const AudioStatus err = recorder.finish(meter.get())) {
        return err;
    }
    double il;
    LoudnessRange range;
    if (ebur128_loudness_global(meter.get(), &il) != EBUR128_SUCCESS ||
        !MeasureRange(recorder.series(), &range)) {
        return kEngineErr_MeterOrMemory;
    }
    if (extras && extras->description) {
        if (const AudioStatus err = DescribeFile(file.get(), extras->dualMono, extras->description)) {
            return err;
        }
        extras->description->framesRead = context.framesRead;
        extras->description->stepFrames = recorder.stepFrames();
    }
    if (extras) {
        if (const AudioStatus err = DescribeTracksAndSpan(file.get(), *extras)) {
            return err;
        }
    }
    if (extras && extras->tags) {
        if (const AudioStatus err = ReadFileTags(file.get(), extras->tags)) {
            return err;
        }
    }
    if (extras && extras->samplePeak) {
        *extras->samplePeak = context.samplePeak;
    }
    *outLoudness = {il, range, peak};
    if (outSeries) {
        *outSeries = std::move(recorder.series());
    }
    return 0;
}

}  // namespace

AudioStatus MeasureLoudness(const std::string& path, MeasuredLoudness* outLoudness, LoudnessSeries* outSeries,
                            const MeasureExtras* extras)
{
    FilePtr file;
    if (const AudioStatus err = OpenFile(path, &file)) {
        return err;
    }
    return MeasureOpenFile(file, outLoudness, outSeries, extras);
}

AudioStatus MeasureSelectionLoudness(const std::string& path, const AudioSelection& selection,
                                     MeasuredLoudness* outLoudness, LoudnessSeries* outSeries,
                                     const MeasureExtras* extras)
{
    FilePtr file;
    if (const AudioStatus err = OpenSelection(path, selection, &file)) {
        return err;
    }
    return MeasureOpenFile(file, outLoudness, outSeries, extras);
}
