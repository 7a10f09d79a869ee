#include "Measurement.h"

#include "ExtAudioReport.h"

#include <algorithm>
#include <limits>

namespace {

Unmeasured UnmeasuredFor(AudioStatus status)
{
    switch (StatusReason(status)) {
    case AudioStatusReason::NoSuchFile: return Unmeasured::NoSuchFile;
    case AudioStatusReason::PermissionDenied: return Unmeasured::Unreadable;
    case AudioStatusReason::IsDirectory: return Unmeasured::Directory;
    case AudioStatusReason::NotAudio: return Unmeasured::NotAudio;
    case AudioStatusReason::DamagedData: return Unmeasured::Damaged;
    case AudioStatusReason::LayoutChanged: return Unmeasured::LayoutChanges;
    case AudioStatusReason::UnsupportedSampleRate: return Unmeasured::RateNotMeasurable;
    case AudioStatusReason::UnsupportedChannelCount: return Unmeasured::TooManyChannels;
    default: return Unmeasured::Failed;
    }
}

void TellProgress(float percent, void* sink)
{
    (*static_cast<ProgressSink*>(sink))(percent);
}

FileFormat FormatOf(const ExtAudioFileDescription& description)
{
    return {description.container, description.codec, description.sampleRate, description.channels,
            description.layout, static_cast<double>(description.framesRead) / description.sampleRate};
}

}  // namespace

FileReport MeasureFile(const std::string& path, const ProgressSink& progress)
{
    FileReport file;
    file.path = path;
    ExtAudioReport measured;
    ProgressSink sink = progress;
    if (const AudioStatus status = ExtAudioReportMeasure(path, TellProgress, &sink, &measured)) {
        file.status = status;
        file.unmeasured = UnmeasuredFor(status);
        return file;
    }
    file.format = FormatOf(measured.description);
    file.integrated = measured.integrated;
    file.range = measured.range;
    file.maxTruePeak = measured.maxTruePeak;
    file.rangeLow = measured.rangeLevels.low;
    file.rangeHigh = measured.rangeLevels.high;
    file.stepSeconds = measured.stepSeconds;
    file.maxTruePeakSeconds = static_cast<double>(measured.peaks.loudestStep()) * measured.stepSeconds;

    const LoudnessSeries& series = measured.series;
    const StepPeaks& peaks = measured.peaks;
    file.steps.reserve(series.size());
    file.maxMomentary = -std::numeric_limits<double>::infinity();
    file.maxShortTerm = -std::numeric_limits<double>::infinity();
    for (std::size_t step = 0; step < series.size(); ++step) {
        // The peaks hold every step the series does, and a last one cut short.
        const LoudnessStep values{series.momentary(step), series.shortTerm(step),
                                  RoundedTruePeak(step < peaks.size() ? peaks.peak(step) : 0.0f)};
        file.steps.push_back(values);
        file.maxMomentary = std::max(file.maxMomentary, values.momentary);
        file.maxShortTerm = std::max(file.maxShortTerm, values.shortTerm);
    }
    return file;
}
