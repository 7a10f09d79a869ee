/*
 * Turns one request into one report row, whatever the outcome. MeasureFile runs Measured inside
 * Guarded, which gives a small row where memory runs out. Measured first settles what to read,
 * listing the tracks where a programme or a timecode needs them, then runs the engine, then copies
 * the results into the report. A failure at any stage returns the row as filled so far, with its
 * status. The helpers that write notes and channel names read fields set earlier in the report, so
 * the order of the copying matters.
 */
#include "measure/MeasureFile.h"

#include "base/OutOfMemory.h"
#include "engine/ProgrammeMeasurement.h"
#include "measure/ProgrammeChoice.h"
#include "measure/SeriesSteps.h"
#include "model/ChannelNames.h"
#include "text/Words.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

namespace {

// The engine reports progress through a plain function and an untyped pointer. The pointer has to
// be the address of a ProgressSink that outlives the engine call.
void TellProgress(float percent, void* sink)
{
    (*static_cast<ProgressSink*>(sink))(percent);
}

// The duration comes from the frames actually read, not from what a header claims: 480000 frames
// at 48000 Hz give 10 s. For a measured part it is therefore the length of the part.
FileFormat FormatOf(const FileDescription& description)
{
    FileFormat format;
    format.container = description.container;
    format.codec = description.codec;
    format.sampleRate = description.sampleRate;
    format.channels = description.channels;
    format.layout = description.layout;
    format.durationSeconds = static_cast<double>(description.framesRead) / description.sampleRate;
    format.positionsNamed = description.weights.positionsNamed;
    format.assumedOrder = description.assumedOrder;
    format.dualMono = description.weights.dualMono;
    for (std::uint32_t channel = 0; channel < description.channels; ++channel) {
        // Bit 0 stands for the first channel, while the report counts channels from 1: a set bit 3
        // adds channel 4.
        if (description.weights.uncounted >> channel & 1) {
            format.uncountedChannels.push_back(channel + 1);
        }
    }
    return format;
}

TagTexts TagsOf(const FileTags& tags)
{
    // The values are matched by place, so their order has to follow that of TagTexts' members.
    TagTexts texts{tags.album,           tags.albumArtist,     tags.artist,    tags.disc,      tags.track,
                   tags.replayGainTrack, tags.replayGainAlbum, tags.r128Track, tags.r128Album, std::nullopt};
    // The gain stays empty without its flag, so that a file with no header gain is told apart from
    // one whose gain is 0.
    if (tags.hasHeaderGain) {
        texts.headerGain = tags.headerGain;
    }
    return texts;
}

// The size and time of a regular file as it was found before it is read.
void TakeDisk(const std::optional<DiskIdentity>& disk, FileReport* file)
{
    if (disk) {
        file->bytes = disk->size;
        file->modified = disk->modifiedSeconds;
    }
}

// A request the file cannot meet: not measured, with why.
void Refused(FileReport* file, const std::string& problem)
{
    // The tracks may already be marked as measured by an earlier TakeTracks, and a refused row
    // must not claim any.
    for (TrackReport& track : file->tracks) {
        track.measured = false;
    }
    file->status = kAudioFileErr_NotInFile;
    file->unmeasured = DescribeStatus(file->status).kind;
    file->problem = problem;
}

// Takes the engine's own status. Unlike Refused, it gives no problem text and leaves the track
// marks as they are.
void Failed(FileReport* file, AudioStatus status)
{
    file->status = status;
    file->unmeasured = DescribeStatus(status).kind;
}

// The file's tracks and timecode into the report, each track marked where
// the measurement took a channel of it: the chosen ones, or the one the file
// is measured by.
void TakeTracks(const FileTracks& tracks, const std::vector<ChannelSource>& sources, FileReport* file)
{
    // A run can come here twice, once with the tracks listed beforehand and once with those the
    // measurement gives, so the earlier ones are dropped first.
    file->tracks.clear();
    for (std::size_t i = 0; i < tracks.tracks.size(); ++i) {
        const auto number = static_cast<std::uint32_t>(i + 1);
        // Sources name tracks from 1, as chosenTrack does. With no sources only the chosen track
        // is marked; with sources from tracks 2 and 3, both of those are, whatever the chosen one.
        const bool measured =
            sources.empty() ? number == tracks.chosenTrack
                            : std::any_of(sources.begin(), sources.end(), [&](const ChannelSource& source) {
                                  return source.track == number;
                              });
        file->tracks.push_back({tracks.tracks[i], measured});
    }
    file->startTimecode = tracks.startTimecode;
    file->frameRate = tracks.frameRate;
}

// What each channel is: its position, and for a programme of tracks the
// track (and channel) it comes from.
std::string ChannelName(const FileReport& file, std::size_t channel, ChannelPosition position)
{
    std::string name = PositionName(position);
    // A channel without a named position is told by its place: index 2 becomes "channel 3".
    if (name.empty()) {
        name = "channel " + std::to_string(channel + 1);
    }
    // Only a programme fills the report's sources, so channels of a whole file stop here with the
    // bare name.
    if (channel >= file.sources.size()) {
        return name;
    }
    const ChannelSource& source = file.sources[channel];
    // The channel number is added only where the track has more than one. Index 2 without a
    // position, taken from the first channel of a stereo track 2, reads "channel 3 (track 2
    // channel 1)"; from a mono track 2 it reads "channel 3 (track 2)".
    const bool several =
        source.track <= file.tracks.size() && file.tracks[source.track - 1].info.channels > 1;
    return name + " (track " + std::to_string(source.track) +
           (several ? " channel " + std::to_string(source.channel) : std::string()) + ")";
}

// Reads the tracks, format and start time already in the report, so it has to come after they are
// set.
void Notes(const ProgrammeMeasurement& measured, FileReport* file)
{
    if (file->tracks.size() > 1 && file->measuredTracks() < file->tracks.size()) {
        file->notes.push_back(std::to_string(file->measuredTracks()) + " of " +
                              Counted(file->tracks.size(), "audio track", "audio tracks") + " measured");
    }
    // Tracks count from 1, which leaves 0 to mean that no track cut the measurement short.
    if (measured.span.shortestTrack != 0) {
        file->notes.push_back(
            "tracks of different lengths: measured over the shortest, to the end of track " +
            std::to_string(measured.span.shortestTrack) + " at " +
            Clock(file->inFile(file->format.durationSeconds)));
    }
}

// The measurement that MeasureFile guards against memory that runs out.
FileReport Measured(const MeasureRequest& request, const ProgressSink& progress)
{
    const std::string& path = request.path;
    FileReport file;
    file.path = path;
    TakeDisk(request.disk, &file);
    const RangeRequest& range = request.range;
    file.ranged = range.any();
    AudioSelection selection;
    FileTracks tracks;
    if (request.programme) {
        file.programme = request.programme->label;
    }
    if (request.programme || range.needsTimecode()) {
        // The size is set only from a disk identity, so its absence marks a path that is not a
        // regular file. Listing the tracks would use up a pipe's data before the measurement could
        // read it.
        if (!file.bytes) {
            Refused(&file,
                    "a programme of tracks, or a time in timecode, needs a file that can be read twice, "
                    "not a pipe or a device");
            return file;
        }
        if (const AudioStatus status = ListTracks(path, &tracks)) {
            Failed(&file, status);
            return file;
        }
        // Puts the tracks in the report before any choice is made, so that a refused row still
        // shows what the file holds.
        TakeTracks(tracks, {}, &file);
        std::string problem;
        if (request.programme && !ChooseProgramme(*request.programme, tracks, &selection, &problem)) {
            Refused(&file, problem);
            return file;
        }
        file.sources = selection.sources;
    }
    // The programme is chosen before the range, because ChooseRange checks the start against the
    // tracks in the selection. For a range in plain seconds without a programme no tracks have
    // been listed, so that check finds no end and the start is tested after the measurement
    // instead.
    if (range.any()) {
        std::string problem;
        if (!ChooseRange(range, tracks, &selection, &problem)) {
            Refused(&file, problem);
            return file;
        }
    }

    ProgrammeMeasurement measured;
    // The callback needs a pointer that is not const, and progress is const, so it gets a copy
    // that lives through the call.
    ProgressSink sink = progress;
    const bool whole = !request.programme && !range.any();
    if (const AudioStatus status =
            whole ? MeasureProgramme(path, request.dualMono, TellProgress, &sink, &measured)
                  : MeasureSelection({path, selection, request.dualMono}, TellProgress, &sink, &measured)) {
        Failed(&file, status);
        // A failed file still shows its tracks where they can be had: not if they were listed
        // already, and not from a pipe, which has no size here.
        if (file.tracks.empty() && file.bytes && ListTracks(path, &tracks) == 0) {
            TakeTracks(tracks, selection.sources, &file);
        }
        return file;
    }
    // The measurement's own tracks replace any listed before, now marked by the sources it used.
    TakeTracks(measured.tracks, selection.sources, &file);
    file.format = FormatOf(measured.description);
    // Catches a start past the end that could not be told beforehand. No frames means no results,
    // so the row is refused before any are copied.
    if (range.any() && measured.description.framesRead == 0) {
        Refused(&file, StartsAfterTheEnd(selection.startSeconds,
                                         MeasuredTracksEnd(measured.tracks, selection.sources)));
        return file;
    }
    // Set before the file's length and the notes are worked out, as both place the end of the
    // measured part within the file.
    file.startSeconds = measured.span.startSeconds;
    for (const TrackReport& track : file.tracks) {
        file.fileSeconds = std::max(file.fileSeconds, track.info.durationSeconds);
    }
    // A track's stated duration may be missing or too short, so the file is taken to last at least
    // as long as the measurement reached.
    file.fileSeconds = std::max(file.fileSeconds, file.inFile(file.format.durationSeconds));
    file.tags = TagsOf(measured.tags);
    file.integrated = measured.integrated;
    file.range = measured.range;
    file.maxTruePeak = measured.maxTruePeak;
    file.unroundedIntegrated = measured.unroundedIntegrated;
    file.truePeakLinear = measured.truePeak;
    file.samplePeakLinear = measured.samplePeak;
    file.rangeLow = measured.rangeLevels.low;
    file.rangeHigh = measured.rangeLevels.high;
    file.stepSeconds = measured.stepSeconds;
    // The time is the loudest step's number times the step length: step 12 at 0.1 s gives 1.2 s.
    file.maxTruePeakSeconds = static_cast<double>(measured.peaks.loudestStep()) * measured.stepSeconds;
    Notes(measured, &file);

    TakeSteps(measured.series, &file);
    // The peaks hold every step the series does, and a last one cut short.
    const StepPeaks& peaks = measured.peaks;
    file.peaks.reserve(peaks.size());
    for (std::size_t step = 0; step < peaks.size(); ++step) {
        file.peaks.push_back(RoundedTruePeak(peaks.peak(step)));
    }
    for (std::uint32_t channel = 0; channel < peaks.channels(); ++channel) {
        file.channelPeaks.push_back(RoundedTruePeak(peaks.channelPeak(channel)));
        // ChannelName looks up the report's sources and tracks, both in place by now.
        file.channelNames.push_back(ChannelName(file, channel, measured.description.positions[channel]));
    }
    return file;
}

// The row a measurement gives, or where memory runs out on the way, a row of
// the file (and the programme asked) not measured for it.
template <typename Measurement>
FileReport Guarded(const MeasureRequest& request, Measurement&& measurement)
{
    // An empty result can only mean that memory ran out, since every other failure comes back as a
    // report.
    std::optional<FileReport> measured =
        OutOfMemoryAs<std::optional<FileReport>>(std::nullopt, [&] { return measurement(); });
    if (measured) {
        return std::move(*measured);
    }
    // Everything the measurement held is let go of: the row is small.
    FileReport file;
    // The partly filled report is gone, so what identifies the row is taken from the request
    // again.
    file.path = request.path;
    if (request.programme) {
        file.programme = request.programme->label;
    }
    TakeDisk(request.disk, &file);
    file.status = kAudioErr_OutOfMemory;
    file.unmeasured = DescribeStatus(file.status).kind;
    return file;
}

}  // namespace

std::optional<DiskIdentity> FindOnDisk(const std::string& path)
{
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file counts as that file. A path that
    // cannot be looked up gives none, as a folder, pipe or device does.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return DiskIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint64_t>(status.st_size),
                        static_cast<std::int64_t>(status.st_mtim.tv_sec),
                        static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

FileReport MeasureFile(const MeasureRequest& request, const ProgressSink& progress)
{
    return Guarded(request, [&] { return Measured(request, progress); });
}
