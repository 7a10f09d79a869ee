// The converter's input procedure of a measurement, and what it is handed.
// Internal to the engine: MeasureLoudness uses it, and the tests call it
// directly; the front ends know only ExtAudioProcessor.h.
#pragma once

#include "engine/Progress.h"
#include "engine/SeriesRecorder.h"
#include "services/AudioConverter.h"
#include "services/ExtAudioFile.h"

#include <ebur128.h>

#include <cstdint>

// What MeasureLoudness hands its converter input callback.
struct ExtAudioConvContext {
    ExtAudioFileRef file;               // the open file
    void* inputBuffer;                  // where native-rate frames are read to
    std::uint32_t inputBufferCapacity;  // in bytes
    ebur128_state* meter;
    std::uint64_t framesRead;       // native-rate frames read so far
    std::int64_t fileLengthFrames;  // as the file reports it; 0 when unknown
    SeriesRecorder* recorder;       // feeds the meter, takes down its loudness
    ProgressProc progress;          // told the progress; null: it is posted
    void* progressData;
    bool scanSamples;  // whether samplePeak is kept
    float samplePeak;  // the largest magnitude of the frames read so far, when kept
};

// The converter's input procedure: reads the next frames of the file, gives
// them to the meter, scans them for the sample peak where asked, posts the
// progress and hands them to the converter.
AudioStatus ExtAudioConvCallback(AudioConverterRef converter, std::uint32_t* ioNumberDataPackets,
                                 AudioBufferList* ioData,
                                 AudioStreamPacketDescription** outDataPacketDescription, void* inUserData);
