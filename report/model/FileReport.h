// What the report knows of one file: whether it was measured (and if not,
// why), where it came from, its format, the figures quorl prints for it, and
// the loudness and true peak every 100 ms that the timeline draws.
#pragma once

#include "base/AudioSelection.h"
#include "base/AudioStatus.h"
#include "base/AudioTracks.h"
#include "base/Timecode.h"
#include "model/TagTexts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

struct FileFormat {
    std::string container;  // "WAV", "FLAC", ... as the file service names it
    std::string codec;
    double sampleRate = 0.0;
    std::uint32_t channels = 0;
    std::string layout;  // "stereo", "5.1", ...; empty when none is named
    double durationSeconds = 0.0;
    // How the channels weigh in the loudness: whether the file names their
    // positions (where it names none, the order they are taken in, "L R C
    // LFE Ls Rs"), the channels that weigh nothing (numbered from 1, the
    // LFE among them), and whether its one channel counts as two
    // (--dual-mono). A set's channels are its files' where they all have
    // the same number, else 0; it counts as dual mono when all its files do.
    bool positionsNamed = true;
    std::string assumedOrder;
    std::vector<std::uint32_t> uncountedChannels;
    bool dualMono = false;
};

// One of the file's audio streams, and whether the measurement took any of
// its channels.
struct TrackReport {
    AudioTrackInfo info;
    bool measured = false;
};

// One 100 ms step of the programme, levels in LUFS. Loudness is -inf where
// the window holds silence.
struct LoudnessStep {
    double momentary;  // 400 ms window ending at this step
    double shortTerm;  // 3 s window ending at this step
};

// A step's length where the rate is a multiple of 10 Hz; at other rates a
// step is a tenth of the rate in whole frames, a little less.
inline constexpr double kStepSeconds = 0.1;

// The steps of the shortest programme that has an integrated loudness: one
// 400 ms gating block.
inline constexpr std::size_t kBlockSteps = 4;

struct FileReport {
    std::string path;  // the argument, as given
    // Why it was not measured: its status's kind; None when it was.
    StatusKind unmeasured = StatusKind::None;
    AudioStatus status = 0;  // the engine's status; its name and words are the status table's
    // Why the programme or the part asked cannot be measured in this file,
    // in words, for kAudioFileErr_NotInFile.
    std::string problem;

    // The programme asked for (--programme) by its label, and the channels
    // it takes from the file's tracks, in order; empty for the file as a
    // whole.
    std::string programme;
    std::vector<ChannelSource> sources;
    // The file's audio streams, as far as they could be read, each marked
    // where the measurement took a channel of it.
    std::vector<TrackReport> tracks;
    // The file's start timecode and the rate it counts at; empty and none
    // where the file carries none.
    std::string startTimecode;
    FrameRate frameRate;
    // Where the frames measured begin, in seconds from the start of the
    // file: the times of the figures, steps and overs count from there.
    double startSeconds = 0.0;
    // Whether a part of the file was asked for (--start, --end), and the
    // file's length then, in seconds, for the timeline to show where it lies.
    bool ranged = false;
    double fileSeconds = 0.0;
    // Said beside the verdict: how many tracks were measured, a programme
    // that ended with its shortest track.
    std::vector<std::string> notes;

    // The file as found on disk when it was measured; nothing for a pipe or
    // a device, which have no size or time of their own.
    std::optional<std::uint64_t> bytes;
    std::optional<std::int64_t> modified;  // seconds since 1970-01-01 UTC

    FileFormat format;
    TagTexts tags;  // as the file holds them when measured

    // As quorl's row: each rounded to a tenth; -inf for silence.
    double integrated = 0.0;   // LUFS
    double range = 0.0;        // LU
    float maxTruePeak = 0.0f;  // dBTP

    double maxMomentary = 0.0;         // LUFS
    double maxShortTerm = 0.0;         // LUFS
    double maxMomentarySeconds = 0.0;  // the end of the first step with the maximum momentary
    double maxShortTermSeconds = 0.0;  // the end of the first step with the maximum short-term
    double maxTruePeakSeconds = 0.0;   // the start of the step where the maximum true peak falls
    double rangeLow = 0.0;             // 10th percentile of the short-term levels the range takes
    double rangeHigh = 0.0;            // 95th percentile
    // The true peak of each channel in dBTP, rounded as the maximum is, and
    // what each channel is ("L", "track 3 channel 2"); the maximum is the
    // largest of them.
    std::vector<double> channelPeaks;
    std::vector<std::string> channelNames;

    // Unrounded, for the figures given to a hundredth: the integrated
    // loudness (LUFS; -inf for silence), and the largest magnitude of the
    // oversampled samples and of the samples as read (full scale 1.0).
    double unroundedIntegrated = 0.0;
    float truePeakLinear = 0.0f;
    float samplePeakLinear = 0.0f;

    std::vector<LoudnessStep> steps;  // step i ends at (i + 1) * stepSeconds
    // The true peak of every step in dBTP, rounded to a tenth as the maximum
    // is: one for each of the steps, and one more for a last step cut short
    // (which has no loudness of its own), ending at the duration.
    std::vector<double> peaks;
    double stepSeconds = kStepSeconds;
    // The energy of every whole step, and of the frames after the last one
    // with their length in steps (under 1), from which a set's loudness is
    // measured: its files' laid end to end. A set's own steps are those.
    std::vector<double> energies;
    double tailEnergy = 0.0;
    double tailSteps = 0.0;
    // How many whole steps the file has where steps does not hold them (a
    // report read for its figures alone, ReportFiles.h).
    std::size_t stepCount = 0;
    // Taken from a store, not measured in this run.
    bool reused = false;

    bool measured() const { return unmeasured == StatusKind::None; }
    // The file's whole steps, held or counted.
    std::size_t wholeSteps() const { return steps.empty() ? stepCount : steps.size(); }
    // A time of the programme (seconds from its first frame measured) as a
    // time of the file.
    double inFile(double seconds) const { return startSeconds + seconds; }
    // The audio tracks the file has and of those, how many were measured.
    std::size_t measuredTracks() const
    {
        return static_cast<std::size_t>(std::count_if(
            tracks.begin(), tracks.end(), [](const TrackReport& track) { return track.measured; }));
    }
    // Measured, but shorter than one gating block: no integrated loudness
    // can be taken, whatever the audio holds (a set's steps are its files'
    // joined: the same holds).
    bool tooShort() const { return measured() && wholeSteps() < kBlockSteps; }
    // Measured and long enough, but every block is below the absolute gate.
    bool silent() const
    {
        return measured() && !tooShort() && integrated == -std::numeric_limits<double>::infinity();
    }
};

// A magnitude of the samples (full scale 1.0), as truePeakLinear and
// samplePeakLinear hold one, as a level in dB: -inf for 0.
inline double DecibelsOf(float magnitude)
{
    return 20.0 * std::log10(static_cast<double>(magnitude));
}

// The report without its steps and energies, their count kept: what a file
// read for its figures alone holds (ReportFiles.h).
inline void DropSeries(FileReport* report)
{
    report->stepCount = report->wholeSteps();
    report->steps = {};
    report->energies = {};
}
