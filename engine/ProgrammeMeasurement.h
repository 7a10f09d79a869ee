// The measurement quorl-report makes of one file: the figures quorl's row
// shows, from the same pass, and what the report draws besides them.
#pragma once

#include "engine/ExtAudioProcessor.h"
#include "engine/FileDescription.h"
#include "engine/LoudnessRange.h"
#include "engine/LoudnessSeries.h"
#include "engine/StepPeaks.h"

#include <string>
#include <vector>

struct ProgrammeMeasurement {
    // Exactly as ExtAudioReader gives them for the same file.
    double integrated;  // LUFS
    double range;       // LU
    float maxTruePeak;  // dBTP
    // Unrounded: the integrated loudness (LUFS), the range's 10th and 95th
    // percentile levels (LUFS), and the largest magnitude of the oversampled
    // and of the samples as read (full scale 1.0).
    double unroundedIntegrated;
    LoudnessRange rangeLevels;
    float truePeak;
    float samplePeak;
    // The loudness of every whole 100 ms step, and the true peak of every
    // step, the last one cut short too.
    LoudnessSeries series;
    StepPeaks peaks;
    double stepSeconds;  // a step's length: a tenth of a second, in whole frames
    FileDescription description;
    FileTags tags;
    // The file's audio streams and start timecode; where the frames measured
    // lay in it.
    FileTracks tracks;
    SelectionSpan span;
};

// Measures the file at path as ExtAudioReader does, in the same single pass,
// a file of one channel counted as played on two speakers where dualMono is
// set (+3.01 dB, ChannelRoles.h), telling progress (when not null) the
// percentage read as it goes, on the calling thread; nothing is posted. On
// success returns 0 and fills *outReport; on failure returns the failing
// call's status, as ExtAudioReader does, and leaves *outReport untouched.
AudioStatus MeasureProgramme(const std::string& path, bool dualMono, ProgressProc progress,
                             void* progressData, ProgrammeMeasurement* outReport);

// A programme made of a file's tracks, or a part of a file: the channels and
// the part that selection names.
struct SelectionRequest {
    std::string path;
    AudioSelection selection;
    bool dualMono = false;  // a programme of one channel counted as played on two speakers
};

// Measures the request's channels as one signal, as MeasureProgramme
// measures a file, in the same single pass (MeasureSelectionLoudness).
// Returns as MeasureProgramme does, and kAudioFileErr_NotInFile where the
// file has no such tracks or channels, or the tracks' rates differ.
AudioStatus MeasureSelection(const SelectionRequest& request, ProgressProc progress, void* progressData,
                             ProgrammeMeasurement* outReport);

// The audio streams of the file at path and its start timecode, from its
// container, without decoding: the status of opening it, as a measurement
// would fail with.
AudioStatus ListTracks(const std::string& path, FileTracks* outTracks);

// The positions of the channels of the layout FFmpeg names so ("5.1(side)"),
// and the name as FFmpeg writes it; kAudioErr_InvalidParameter where there
// is none.
AudioStatus LayoutPositions(const std::string& name, std::vector<ChannelPosition>* outPositions,
                            std::string* outName);
