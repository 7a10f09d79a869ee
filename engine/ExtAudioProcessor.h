// Measures the loudness of one audio file: integrated loudness, loudness range
// and maximum true peak, in a single streamed pass.
#pragma once

#include "base/AudioStatus.h"
#include "engine/FileDescription.h"
#include "engine/FileTags.h"
#include "engine/LoudnessRange.h"
#include "engine/LoudnessSeries.h"
#include "engine/Progress.h"
#include "engine/StepPeaks.h"
#include "services/ExtAudioFile.h"

#include <cstdint>
#include <string>

// One file's figures, unrounded.
struct MeasuredLoudness {
    double integrated;  // LUFS; -inf for silence
    LoudnessRange range;
    float peak;  // the largest oversampled magnitude, full scale 1.0
};

// Measures the file at path. On success returns 0 and stores the integrated
// loudness (LUFS), the loudness range (LU) and the maximum true peak (dBTP),
// each rounded to a tenth; integrated loudness and true peak are -inf for
// silence. On failure returns the failing call's status,
// kAudioErr_UnsupportedSampleRate or kAudioErr_UnsupportedChannelCount for a
// format that cannot be measured (below 5226 Hz, above 2822400 Hz, more than
// 64 channels), or kEngineErr_MeterOrMemory, and leaves the outputs
// untouched.
AudioStatus ExtAudioReader(const std::string& path, double* outIL, double* outLRA, float* outMaxTP);

// The figures as ExtAudioReader gives them: each rounded to a tenth, the
// peak in dBTP.
void RoundLoudness(const MeasuredLoudness& loudness, double* outIL, double* outLRA, float* outMaxTP);
// A peak (full scale 1.0) in dBTP, rounded to a tenth as the maximum is.
float RoundedTruePeak(float peak);

// What a front end may ask of a measurement besides its figures. What peaks
// and description point to is the measurement's to fill as it goes: it holds
// the results only once the measurement has succeeded.
struct MeasureExtras {
    // When not null, started at the file's step and given every oversampled
    // frame: the true peak of every 100 ms step. The maximum true peak is
    // then its maximum, the same figure.
    StepPeaks* peaks;
    // When not null, receives the file's names, format and frames read.
    FileDescription* description;
    // When not null, receives the tags that say the file's album and gain.
    FileTags* tags;
    // When not null, receives the largest magnitude of the samples read, as
    // they are and not oversampled (full scale 1.0): the sample peak.
    float* samplePeak;
    // When not null, told the progress in place of the notification.
    ProgressProc progress;
    void* progressData;
    // When not null, receives the file's tracks and its start timecode.
    FileTracks* tracks;
    // When not null, receives where the frames read lay in the file.
    SelectionSpan* span;
    // A file of one channel counts as played on two speakers: +3.01 dB
    // (ChannelRoles.h).
    bool dualMono;
};

// The measurement ExtAudioReader makes, before rounding. When outSeries is
// not null it also receives the loudness every 100 ms that the range was
// read from; extras, when not null, asks for more of the same pass. Returns
// as ExtAudioReader does, and writes the outputs only on success.
AudioStatus MeasureLoudness(const std::string& path, MeasuredLoudness* outLoudness, LoudnessSeries* outSeries,
                            const MeasureExtras* extras = nullptr);

// The same measurement of the channels and the part of the file at path that
// selection names, read as one signal (OpenAudioFileSelection): the same
// converter, meter, series and peaks. Returns as MeasureLoudness does, and
// kAudioFileErr_NotInFile where the file has no such tracks or channels.
AudioStatus MeasureSelectionLoudness(const std::string& path, const AudioSelection& selection,
                                     MeasuredLoudness* outLoudness, LoudnessSeries* outSeries,
                                     const MeasureExtras* extras);
