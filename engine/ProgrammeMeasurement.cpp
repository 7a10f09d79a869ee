#include "engine/ProgrammeMeasurement.h"

#include <utility>

AudioStatus MeasureProgramme(const std::string& path, ProgressProc progress, void* progressData,
                             ProgrammeMeasurement* outReport)
{
    MeasuredLoudness loudness;
    LoudnessSeries series;
    StepPeaks peaks;
    FileDescription description;
    const MeasureExtras extras{&peaks, &description, progress, progressData};
    if (const AudioStatus err = MeasureLoudness(path, &loudness, &series, &extras)) {
        return err;
    }
    RoundLoudness(loudness, &outReport->integrated, &outReport->range, &outReport->maxTruePeak);
    outReport->rangeLevels = loudness.range;
    outReport->series = std::move(series);
    outReport->peaks = std::move(peaks);
    outReport->stepSeconds = description.stepFrames / description.sampleRate;
    outReport->description = description;
    return 0;
}
