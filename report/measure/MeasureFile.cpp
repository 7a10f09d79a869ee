#include "measure/MeasureFile.h"

#include "base/OutOfMemory.h"
#include "engine/ProgrammeMeasurement.h"
#include "measure/SeriesSteps.h"

#include <optional>
#include <utility>

namespace {

void TellProgress(float percent, void* sink)
{
    (*static_cast<ProgressSink*>(sink))(percent);
}

FileFormat FormatOf(const FileDescription& description)
{
    FileFormat format;
    format.container = description.container;
    format.codec = description.codec;
    format.sampleRate = description.sampleRate;
    format.channels = description.channels;
    format.layout = description.layout;
    format.durationSeconds = static_cast<double>(description.framesRead) / description.sampleRate;
    format.positionsNamed = description.weights.positionsNamed;
    format.assumedOrder = description.assumedOrder;
    format.dualMono = description.weights.dualMono;
    for (std::uint32_t channel = 0; channel < description.channels; ++channel) {
        if (description.weights.uncounted >> channel & 1) {
            format.uncountedChannels.push_back(channel + 1);
        }
    }
    return format;
}

TagTexts TagsOf(const FileTags& tags)
{
    TagTexts texts{tags.album,           tags.albumArtist,     tags.artist,    tags.disc,      tags.track,
                   tags.replayGainTrack, tags.replayGainAlbum, tags.r128Track, tags.r128Album, std::nullopt};
    if (tags.hasHeaderGain) {
        texts.headerGain = tags.headerGain;
    }
    return texts;
}

FileReport Measured(const std::string& path, bool dualMono, const ProgressSink& progress)
{
    FileReport file;
    file.path = path;
    ProgrammeMeasurement measured;
    ProgressSink sink = progress;
    if (const AudioStatus status = MeasureProgramme(path, dualMono, TellProgress, &sink, &measured)) {
        file.status = status;
        file.unmeasured = DescribeStatus(status).kind;
        return file;
    }
    file.format = FormatOf(measured.description);
    file.tags = TagsOf(measured.tags);
    file.integrated = measured.integrated;
    file.range = measured.range;
    file.maxTruePeak = measured.maxTruePeak;
    file.unroundedIntegrated = measured.unroundedIntegrated;
    file.truePeakLinear = measured.truePeak;
    file.samplePeakLinear = measured.samplePeak;
    file.rangeLow = measured.rangeLevels.low;
    file.rangeHigh = measured.rangeLevels.high;
    file.stepSeconds = measured.stepSeconds;
    file.maxTruePeakSeconds = static_cast<double>(measured.peaks.loudestStep()) * measured.stepSeconds;

    TakeSteps(measured.series, &file);
    // The peaks hold every step the series does, and a last one cut short.
    const StepPeaks& peaks = measured.peaks;
    file.peaks.reserve(peaks.size());
    for (std::size_t step = 0; step < peaks.size(); ++step) {
        file.peaks.push_back(RoundedTruePeak(peaks.peak(step)));
    }
    return file;
}

}  // namespace

FileReport MeasureFile(const std::string& path, bool dualMono, const ProgressSink& progress)
{
    std::optional<FileReport> measured = OutOfMemoryAs<std::optional<FileReport>>(
        std::nullopt, [&] { return Measured(path, dualMono, progress); });
    if (measured) {
        return std::move(*measured);
    }
    // Everything the measurement held is let go of: the row is small.
    FileReport file;
    file.path = path;
    file.status = kAudioErr_OutOfMemory;
    file.unmeasured = DescribeStatus(file.status).kind;
    return file;
}
