/*
 * Turns what a container, its header or its packets say about an audio stream's length into frames
 * or stream ticks. Stated durations are rescaled from the stream's time base, or from AV_TIME_BASE
 * units where only the container has one, and the samples the decoder drops come off after the
 * rescaling. CountPackets sums ticks through AddDuration, so PacketCount::frames rounds once for
 * the whole stream, not once per packet. Counting reads the demuxer forward and uses it up.
 */
#include "decode/FfmpegStreamLength.h"

#include "headers/DsdiffHeader.h"
#include "headers/WaveHeader.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <cstring>
#include <limits>

namespace {

// frames less dropped, and never below 0. A length rescaled from a hostile
// header may be anything, AV_NOPTS_VALUE after an overflow included.
std::int64_t LessDropped(std::int64_t frames, std::int64_t dropped)
{
    // AV_NOPTS_VALUE is the smallest 64-bit number, so this test turns it into 0 before a
    // subtraction could overflow.
    if (frames <= 0) {
        return 0;
    }
    if (dropped <= 0) {
        return frames;
    }
    return frames > dropped ? frames - dropped : 0;
}

}  // namespace

bool LengthIsEstimated(const AVFormatContext& format, const AVStream& stream)
{
    return format.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE ||
           (stream.duration == AV_NOPTS_VALUE && format.duration == AV_NOPTS_VALUE);
}

std::int64_t StatedLength(const AVFormatContext& format, const AVStream& stream, int rate)
{
    const AVRational frame{1, rate};
    std::int64_t frames = stream.duration != AV_NOPTS_VALUE
                              ? av_rescale_q_rnd(stream.duration, stream.time_base, frame, AV_ROUND_NEAR_INF)
                              : av_rescale_rnd(format.duration, rate, AV_TIME_BASE, AV_ROUND_NEAR_INF);
    frames = LessDropped(frames, stream.codecpar->initial_padding);
    // For MP3 the start time is a second cut, in ticks: 353600 ticks of 1/14112000 at 44100 Hz are
    // 1105 frames to take off. Without a start time nothing more is dropped.
    if (std::strcmp(format.iformat->name, "mp3") == 0 && stream.start_time != AV_NOPTS_VALUE) {
        frames = LessDropped(frames,
                             av_rescale_q_rnd(stream.start_time, stream.time_base, frame, AV_ROUND_NEAR_INF));
    }
    return frames;
}

std::optional<std::int64_t> HeaderLength(const AVFormatContext& format, const AVStream& stream,
                                         const FileSource& source)
{
    const char* name = format.iformat->name;
    if (std::strcmp(name, "caf") == 0) {
        return stream.nb_frames > 0 ? std::optional(stream.nb_frames) : std::nullopt;
    }
    // The exact size is 0 for codecs whose samples have no fixed size in bits; there the size of
    // the data does not give a number of frames.
    const bool samplesOnly = av_get_exact_bits_per_sample(stream.codecpar->codec_id) > 0;
    if ((std::strcmp(name, "wav") == 0 || std::strcmp(name, "w64") == 0) && samplesOnly) {
        const std::vector<std::uint8_t> head = source.head();
        const std::int64_t frames = FindWaveData(head).frames;
        // A negative count stands for no length found, while 0 is kept as the length of an empty
        // data chunk.
        return frames >= 0 ? std::optional(frames) : std::nullopt;
    }
    if (std::strcmp(name, "iff") == 0 && samplesOnly) {
        return DsdiffFrames(source.head());
    }
    return std::nullopt;
}

std::optional<std::int64_t> StatedDuration(const AVFormatContext& format, const AVStream& stream)
{
    if (stream.duration != AV_NOPTS_VALUE) {
        return stream.duration;
    }
    if (format.duration == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    return av_rescale_q(format.duration, AVRational{1, AV_TIME_BASE}, stream.time_base);
}

bool AddDuration(std::int64_t* sum, std::int64_t duration)
{
    constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();
    // Compares with the room left instead of adding first, since a signed overflow is undefined.
    // With *sum 5 below the maximum, a duration of 10 is refused. This relies on *sum never being
    // negative.
    if (duration <= 0 || duration > kMaxCount - *sum) {
        return false;
    }
    *sum += duration;
    return true;
}

std::optional<std::int64_t> PacketCount::frames(int rate) const
{
    if (!known) {
        return std::nullopt;
    }
    return LessDropped(av_rescale_q_rnd(duration, timeBase, AVRational{1, rate}, AV_ROUND_NEAR_INF), dropped);
}

std::vector<PacketCount> CountPackets(FfmpegDemuxer& demuxer, const std::vector<int>& indices)
{
    std::vector<PacketCount> counts(indices.size());
    std::vector<bool> counting(indices.size(), true);
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        return counts;
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        counts[i].timeBase = demuxer.format->streams[indices[i]]->time_base;
    }
    std::size_t left = indices.size();
    while (left > 0 && av_read_frame(demuxer.format.get(), packet.get()) >= 0) {
        // Goes through all indices even after a match, so a stream listed twice is counted in both
        // places.
        for (std::size_t i = 0; i < indices.size(); ++i) {
            if (packet->stream_index != indices[i] || !counting[i]) {
                continue;
            }
            PacketCount& count = counts[i];
            if (!AddDuration(&count.duration, packet->duration)) {
                counting[i] = false;
                --left;
                continue;
            }
            std::size_t size = 0;
            if (const std::uint8_t* skip =
                    av_packet_get_side_data(packet.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
                skip && size >= 8) {
                // The side data starts with two little-endian 32-bit counts, the samples to skip
                // at the start and to discard at the end: 312 and 100 add 412. The cast makes the
                // sum 64 bits wide, so it cannot wrap.
                count.dropped += static_cast<std::int64_t>(AV_RL32(skip)) + AV_RL32(skip + 4);
            }
        }
        av_packet_unref(packet.get());
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        counts[i].known = counting[i];
    }
    return counts;
}
