#include "engine/ExtAudioReport.h"

#include <utility>

AudioStatus ExtAudioReportMeasure(const std::string& path, ExtAudioProgressProc progress, void* progressData,
                                  ExtAudioReport* outReport)
{
    ExtAudioLoudness loudness;
    LoudnessSeries series;
    StepPeaks peaks;
    ExtAudioFileDescription description;
    const ExtAudioMeasureExtras extras{&peaks, &description, progress, progressData};
    if (const AudioStatus err = ExtAudioMeasure(path, &loudness, &series, &extras)) {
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
