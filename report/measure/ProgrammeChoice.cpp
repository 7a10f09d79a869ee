/*
 * Turns what was asked on the command line into a selection the engine can measure: which channels
 * of which tracks, in what layout, from which second to which. ChooseProgramme fills the channels
 * and ChooseRange the times; with both asked, the programme goes first, as the range is checked
 * against its tracks. Each works on local values and writes to the selection only once every check
 * has passed, so a false return leaves it unchanged and puts the reason in problem.
 */
#include "measure/ProgrammeChoice.h"

#include "engine/ChannelRoles.h"
#include "text/Words.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

std::string FrameRateText(const FrameRate& rate)
{
    // Divided as doubles, since whole numbers would turn 30000/1001 into 29.
    return Shortest(static_cast<double>(rate.num) / static_cast<double>(rate.den), 4) + " fps";
}

// The seconds from the file's start timecode to point's label, or why there
// are none.
std::optional<double> TimecodeSeconds(const TimePoint& point, const FileTracks& tracks, std::string* problem)
{
    const std::optional<Timecode> start = ParseTimecode(tracks.startTimecode);
    if (!start || !tracks.frameRate.known()) {
        *problem = "the file has no start timecode to read " + point.text + " against";
        return std::nullopt;
    }
    Timecode label = *point.timecode;
    // The point is read by the file's own way of counting, whichever way it was written, so that
    // both labels are numbered alike before they are subtracted.
    label.dropFrame = start->dropFrame;
    const std::optional<std::int64_t> frame = TimecodeFrame(label, tracks.frameRate);
    const std::optional<std::int64_t> first = TimecodeFrame(*start, tracks.frameRate);
    if (!frame || !first) {
        *problem = point.text + " is no frame of the file's timecode at " + FrameRateText(tracks.frameRate);
        return std::nullopt;
    }
    std::int64_t frames = *frame - *first;
    // A label earlier than the start is taken to lie past midnight. At 25 fps, a start of
    // 23:59:00:00 is frame 2158500 and 00:01:00:00 is frame 1500; the difference of -2157000 plus
    // a day of 2160000 gives 3000 frames, or 120 s. A label just before the start therefore comes
    // out almost a day late.
    if (frames < 0) {
        frames += FramesPerDay(tracks.frameRate, start->dropFrame);
    }
    return static_cast<double>(frames) * static_cast<double>(tracks.frameRate.den) /
           static_cast<double>(tracks.frameRate.num);
}

// Plain seconds pass straight through and cannot fail, so they need neither tracks nor a timecode.
std::optional<double> PointSeconds(const TimePoint& point, const FileTracks& tracks, std::string* problem)
{
    return point.timecode ? TimecodeSeconds(point, tracks, problem) : std::optional<double>(point.seconds);
}

}  // namespace

bool ChooseProgramme(const ProgrammeRequest& request, const FileTracks& tracks, AudioSelection* selection,
                     std::string* problem)
{
    AudioSelection chosen;
    std::optional<double> rate;
    std::uint32_t rateTrack = 0;
    for (const TrackPick& pick : request.picks) {
        // Picks count tracks from 1, so a pick equal to the number of tracks is the last valid
        // one.
        if (pick.track > tracks.tracks.size()) {
            *problem = "no audio track " + std::to_string(pick.track) + ": the file has " +
                       Counted(tracks.tracks.size(), "audio track", "audio tracks");
            return false;
        }
        const AudioTrackInfo& track = tracks.tracks[pick.track - 1];
        if (!track.decodable) {
            *problem =
                "audio track " + std::to_string(pick.track) + " (" + track.codec + ") cannot be decoded";
            return false;
        }
        // A whole pick spans every channel of its track, so only a pick that names channels can
        // fail the check on the last one.
        const std::uint32_t first = pick.whole() ? 1 : pick.firstChannel;
        const std::uint32_t last = pick.whole() ? track.channels : pick.lastChannel;
        if (last > track.channels) {
            *problem = "audio track " + std::to_string(pick.track) + " has " +
                       Counted(track.channels, "channel", "channels") + ", no channel " +
                       std::to_string(last);
            return false;
        }
        // Rates have to be exactly equal. Each pick is compared with the one before it, which is
        // enough to hold all of them to one rate.
        if (rate && track.sampleRate != *rate) {
            *problem = "the tracks have different sample rates: " + KiloHertz(*rate) + " (track " +
                       std::to_string(rateTrack) + "), " + KiloHertz(track.sampleRate) + " (track " +
                       std::to_string(pick.track) + ")";
            return false;
        }
        rate = track.sampleRate;
        rateTrack = pick.track;
        // A damaged header can claim billions of channels: none is taken
        // before the count is known to fit.
        if (chosen.sources.size() + std::uint64_t{last - first} + 1 > kMeterMaxChannels) {
            *problem = "tracks " + request.tracks + " give more than " + std::to_string(kMeterMaxChannels) +
                       " channels, the most a programme can have";
            return false;
        }
        // The order of the picks is the order of the programme's channels, and positions are
        // matched to it by index. Track 2 picked before track 1, both mono, makes track 2 the
        // first channel.
        for (std::uint32_t channel = first; channel <= last; ++channel) {
            chosen.sources.push_back({pick.track, channel});
        }
    }
    const std::size_t channels = chosen.sources.size();
    // A layout given in the request wins over the defaults below, even for a single whole track,
    // but has to have exactly as many positions as there are channels.
    if (!request.layout.empty()) {
        if (request.positions.size() != channels) {
            *problem = "layout " + request.layout + " has " +
                       Counted(request.positions.size(), "channel", "channels") + ", tracks " +
                       request.tracks + " give " + std::to_string(channels);
            return false;
        }
        chosen.positions = request.positions;
        chosen.layout = request.layout;
    } else if (request.picks.size() == 1 && request.picks.front().whole()) {
        // A single track keeps its own layout.
    } else if (channels == 2) {
        // Two channels from separate picks, such as two mono tracks, are taken as left then right
        // in the order picked.
        chosen.positions = {ChannelPosition::FrontLeft, ChannelPosition::FrontRight};
        chosen.layout = "stereo";
    } else if (channels == 1) {
        chosen.positions = {ChannelPosition::FrontCenter};
        chosen.layout = "mono";
    } else {
        *problem = Counted(channels, "channel", "channels") + " and no layout for them: give one, as " +
                   request.label + "=" + request.tracks + "@5.1";
        return false;
    }
    // The new selection replaces the old one whole, so times already set there are carried over.
    chosen.startSeconds = selection->startSeconds;
    chosen.endSeconds = selection->endSeconds;
    *selection = std::move(chosen);
    return true;
}

bool ChooseRange(const RangeRequest& range, const FileTracks& tracks, AudioSelection* selection,
                 std::string* problem)
{
    double start = 0.0;
    // An infinite end stands for no end given, and any finite start passes the comparison with it.
    double end = HUGE_VAL;
    if (range.start) {
        const std::optional<double> seconds = PointSeconds(*range.start, tracks, problem);
        if (!seconds) {
            return false;
        }
        start = *seconds;
    }
    if (range.end) {
        const std::optional<double> seconds = PointSeconds(*range.end, tracks, problem);
        if (!seconds) {
            return false;
        }
        end = *seconds;
    }
    // Written as a negation so that a value that is not a number is refused too, along with an end
    // equal to the start.
    if (!(end > start)) {
        *problem = "the range ends at " + Clock(end) + ", not after its start at " + Clock(start);
        return false;
    }
    // An end of 0 means no duration is known. The start then goes unchecked here, rather than
    // being refused against a false end.
    const double tracksEnd = MeasuredTracksEnd(tracks, selection->sources);
    if (tracksEnd > 0.0 && start >= tracksEnd) {
        *problem = StartsAfterTheEnd(start, tracksEnd);
        return false;
    }
    selection->startSeconds = start;
    selection->endSeconds = end;
    return true;
}

// The shortest of the tracks sets the end, because a programme needs all of its tracks at once:
// durations of 60 s and 58.5 s give 58.5 s. With no sources it is the file's chosen track that
// counts.
double MeasuredTracksEnd(const FileTracks& tracks, const std::vector<ChannelSource>& sources)
{
    double end = 0.0;
    const auto ends = [&](std::uint32_t track) {
        // Track numbers outside the list and tracks without a duration are passed over, so they
        // cannot pull the end down to 0.
        if (track >= 1 && track <= tracks.tracks.size() && tracks.tracks[track - 1].durationSeconds > 0.0) {
            const double seconds = tracks.tracks[track - 1].durationSeconds;
            // Here 0 means that no duration has been taken yet; without that case the minimum
            // would stay at 0.
            end = end == 0.0 ? seconds : std::min(end, seconds);
        }
    };
    if (sources.empty()) {
        ends(tracks.chosenTrack);
    }
    for (const ChannelSource& source : sources) {
        ends(source.track);
    }
    return end;
}

std::string StartsAfterTheEnd(double start, double end)
{
    // The end is named only where it is known.
    return "the range starts at " + Clock(start) + ", after the end of the file" +
           (end > 0.0 ? " at " + Clock(end) : std::string());
}
