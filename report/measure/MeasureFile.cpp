#include "measure/MeasureFile.h"

#include "engine/ProgrammeMeasurement.h"
#include "measure/LoudnessSteps.h"

namespace {

void TellProgress(float percent, void* sink)
{
    (*static_cast<ProgressSink*>(sink))(percent);
}

FileFormat FormatOf(const FileDescription& description)
{
    return {description.container,  description.codec,
            description.sampleRate, description.channels,
            description.layout,     static_cast<double>(description.framesRead) / description.sampleRate};
}

}  // namespace

FileReport MeasureFile(const std::string& path, const ProgressSink& progress)
{
    FileReport file;
    file.path = path;
    ProgrammeMeasurement measured;
    ProgressSink sink = progress;
    if (const AudioStatus status = MeasureProgramme(path, TellProgress, &sink, &measured)) {
        file.status = status;
        file.unmeasured = DescribeStatus(status).kind;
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
    file.energies.assign(series.energies(), series.energies() + series.size());
    ReadSteps(&file);
    // The peaks hold every step the series does, and a last one cut short.
    const StepPeaks& peaks = measured.peaks;
    file.peaks.reserve(peaks.size());
    for (std::size_t step = 0; step < peaks.size(); ++step) {
        file.peaks.push_back(RoundedTruePeak(peaks.peak(step)));
    }
    return file;
}
