#include "engine/ProgrammeMeasurement.h"

#include <utility>

AudioStatus MeasureProgramme(const std::string& path, ProgressProc progress, void* progressData,
                             ProgrammeMeasurement* outReport)
{
    return MeasureProgramme(path, false, progress, progressData, outReport);
}

AudioStatus MeasureProgramme(const std::string& path, bool dualMono, ProgressProc progress,
                             void* progressData, ProgrammeMeasurement* outReport)
{
    MeasuredLoudness loudness;
    LoudnessSeries series;
    StepPeaks peaks;
    FileDescription description;
    FileTags tags;
    float samplePeak = 0.0f;
    const MeasureExtras extras{&peaks, &description, &tags, &samplePeak, progress, progressData, dualMono};
    if (const AudioStatus err = MeasureLoudness(path, &loudness, &series, &extras)) {
        return err;
    }
    RoundLoudness(loudness, &outReport->integrated, &outReport->range, &outReport->maxTruePeak);
    outReport->unroundedIntegrated = loudness.integrated;
    outReport->rangeLevels = loudness.range;
    outReport->truePeak = loudness.peak;
    outReport->samplePeak = samplePeak;
    outReport->series = std::move(series);
    outReport->peaks = std::move(peaks);
    outReport->stepSeconds = description.stepFrames / description.sampleRate;
    outReport->description = description;
    outReport->tags = tags;
    return 0;
}
