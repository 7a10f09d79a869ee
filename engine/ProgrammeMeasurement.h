// The measurement quorl-report makes of one file: the figures quorl's row
// shows, from the same pass, and what the report draws besides them.
#pragma once

#include "engine/ExtAudioProcessor.h"
#include "engine/FileDescription.h"
#include "engine/LoudnessRange.h"
#include "engine/LoudnessSeries.h"
#include "engine/StepPeaks.h"

#include <string>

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
};

// Measures the file at path as ExtAudioReader does, in the same single pass,
// telling progress (when not null) the percentage read as it goes, on the
// calling thread; nothing is posted. On success returns 0 and fills
// *outReport; on failure returns the failing call's status, as
// ExtAudioReader does, and leaves *outReport untouched.
AudioStatus MeasureProgramme(const std::string& path, ProgressProc progress, void* progressData,
                             ProgrammeMeasurement* outReport);
// The same, a file of one channel counted as played on two speakers where
// dualMono is set (+3.01 dB, ChannelRoles.h).
AudioStatus MeasureProgramme(const std::string& path, bool dualMono, ProgressProc progress,
                             void* progressData, ProgrammeMeasurement* outReport);
