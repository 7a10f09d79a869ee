/*
 * Runs one measuring pass over a file, or a selection of it, and gathers the results into a
 * report. MeasureProgramme and MeasureSelection share MeasureWith and differ in whether they hand
 * it a selection. The pass fills local objects, and the report is written from them only once it
 * has succeeded. The track and layout queries forward to other calls and measure nothing.
 */
#include "engine/ProgrammeMeasurement.h"

#include "engine/Handles.h"

#include <utility>

namespace {

// The measurement of the file at path, or of the selection where there is one.
AudioStatus MeasureWith(const std::string& path, const AudioSelection* selection, bool dualMono,
                        ProgressProc progress, void* progressData, ProgrammeMeasurement* outReport)
{
    MeasuredLoudness loudness;
    LoudnessSeries series;
    StepPeaks peaks;
    FileDescription description;
    FileTags tags;
    float samplePeak = 0.0f;
    FileTracks tracks;
    SelectionSpan span;
    // Holds pointers to the locals above, so they must outlive the measuring call that fills them.
    const MeasureExtras extras{&peaks,       &description, &tags, &samplePeak, progress,
                               progressData, &tracks,      &span, dualMono};
    // Zero is success: a non-zero status from either call returns here, before anything in
    // *outReport has changed.
    if (const AudioStatus err = selection
                                    ? MeasureSelectionLoudness(path, *selection, &loudness, &series, &extras)
                                    : MeasureLoudness(path, &loudness, &series, &extras)) {
        return err;
    }
    RoundLoudness(loudness, &outReport->integrated, &outReport->range, &outReport->maxTruePeak);
    outReport->unroundedIntegrated = loudness.integrated;
    outReport->rangeLevels = loudness.range;
    outReport->truePeak = loudness.peak;
    outReport->samplePeak = samplePeak;
    outReport->series = std::move(series);
    outReport->peaks = std::move(peaks);
    // Divides the actual frame count instead of assuming 0.1: 1102 frames at 11025 Hz last about
    // 0.09995 s.
    outReport->stepSeconds = description.stepFrames / description.sampleRate;
    outReport->description = description;
    outReport->tags = tags;
    outReport->tracks = std::move(tracks);
    outReport->span = span;
    return 0;
}

}  // namespace

AudioStatus MeasureProgramme(const std::string& path, bool dualMono, ProgressProc progress,
                             void* progressData, ProgrammeMeasurement* outReport)
{
    return MeasureWith(path, nullptr, dualMono, progress, progressData, outReport);
}

AudioStatus MeasureSelection(const SelectionRequest& request, ProgressProc progress, void* progressData,
                             ProgrammeMeasurement* outReport)
{
    return MeasureWith(request.path, &request.selection, request.dualMono, progress, progressData, outReport);
}

AudioStatus ListTracks(const std::string& path, FileTracks* outTracks)
{
    return WithFileURL(path, [&](CFURLRef url) { return ListAudioFileTracks(url, outTracks); });
}

AudioStatus LayoutPositions(const std::string& name, std::vector<ChannelPosition>* outPositions,
                            std::string* outName)
{
    return LayoutChannelPositions(name, outPositions, outName);
}
