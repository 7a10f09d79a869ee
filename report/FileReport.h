// What the report knows of one file: whether it was measured (and if not,
// why), its format, the figures quorl prints for it, and the loudness every
// 100 ms that the timeline draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Why a file could not be measured, in the words the report uses.
enum class Unmeasured {
    None,             // it was measured
    NoSuchFile,       // nothing at the path
    Unreadable,       // there, but the system refuses to open it
    Directory,        // a directory
    NotAudio,         // no audio stream to decode
    Damaged,          // the decoder rejected or reported damaged data
    LayoutChanges,    // the channel layout changes to one with a channel the first lacks
    RateNotMeasurable,// a sample rate the meter cannot take
    TooManyChannels,  // more channels than the meter takes
    Failed,           // any other failure (its status is kept)
};

struct FileFormat {
    std::string container;   // "WAV", "FLAC", ... as the file service names it
    std::string codec;
    double sampleRate = 0.0;
    std::uint32_t channels = 0;
    std::string layout;      // "stereo", "5.1", ...; empty when none is named
    double durationSeconds = 0.0;
};

// One 100 ms step of the programme, levels in LUFS and dBTP. Loudness is
// -inf where the window holds silence (or has not filled yet).
struct LoudnessStep {
    double momentary;   // 400 ms window ending at this step
    double shortTerm;   // 3 s window ending at this step
    double truePeak;    // the largest oversampled magnitude within this step, in
                        // dBTP rounded to a tenth as the maximum is
};

// A step's length where the rate is a multiple of 10 Hz; at other rates a
// step is a tenth of the rate in whole frames, a little less.
inline constexpr double kStepSeconds = 0.1;

struct FileReport {
    std::string path;            // the argument, as given
    Unmeasured unmeasured = Unmeasured::None;
    std::int32_t status = 0;     // the engine's status when not measured

    FileFormat format;

    // As quorl's row: each rounded to a tenth; -inf for silence.
    double integrated = 0.0;     // LUFS
    double range = 0.0;          // LU
    float maxTruePeak = 0.0f;    // dBTP

    double maxMomentary = 0.0;   // LUFS
    double maxShortTerm = 0.0;   // LUFS
    double maxTruePeakSeconds = 0.0;  // where the maximum true peak falls
    double rangeLow = 0.0;       // 10th percentile of the short-term levels the range takes
    double rangeHigh = 0.0;      // 95th percentile

    std::vector<LoudnessStep> steps;  // step i ends at (i + 1) * stepSeconds
    double stepSeconds = kStepSeconds;

    bool measured() const { return unmeasured == Unmeasured::None; }
};
