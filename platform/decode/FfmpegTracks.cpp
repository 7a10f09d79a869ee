/*
 * Describes a probed file by one pass over its streams: each audio stream becomes a track, while
 * data and video streams only offer timecode tags and frame rates. These candidates collect in a
 * TimecodeSource, whose pointers borrow from the format's metadata, and ChooseTimecode settles
 * them once all streams have been seen. StreamOfTrack and TrackOfStream convert between stream
 * indices from 0 and track numbers from 1, counting audio streams in the same order as the track
 * list.
 */
#include "decode/FfmpegTracks.h"

#include "decode/AudioDecoder.h"
#include "decode/FfmpegChannelLayout.h"
#include "decode/FfmpegOpen.h"

#include <cstring>
#include <optional>

namespace {

// An empty value counts as no tag, so callers can fall back on a null test alone. The text belongs
// to the dictionary and must not outlive it.
const char* Tag(const AVDictionary* tags, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
    return entry && entry->value[0] != '\0' ? entry->value : nullptr;
}

FrameRate Reduced(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0) {
        return {};
    }
    AVRational reduced{};
    // Brings equal rates to one form, 60000/2002 to 30000/1001, and keeps both terms within 1 <<
    // 30, approximating where they would be larger.
    av_reduce(&reduced.num, &reduced.den, rate.num, rate.den, 1 << 30);
    return {reduced.num, reduced.den};
}

// A stream's rate of frames: the rate the container gives its frames, else
// their average.
FrameRate RateOf(const AVStream& stream)
{
    const FrameRate real = Reduced(stream.r_frame_rate);
    return real.known() ? real : Reduced(stream.avg_frame_rate);
}

double DurationSeconds(const AVFormatContext& format, const AVStream& stream)
{
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    }
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
        return static_cast<double>(format.duration) / AV_TIME_BASE;
    }
    return 0.0;
}

std::string CodecName(AVCodecID id)
{
    // Prefers the name of the decoder found for the codec; the descriptor still names a codec for
    // which there is no decoder.
    if (const AVCodec* decoder = avcodec_find_decoder(id)) {
        return decoder->long_name ? decoder->long_name : decoder->name;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(id);
    if (!descriptor) {
        return "unknown";
    }
    return descriptor->long_name ? descriptor->long_name : descriptor->name;
}

bool EndsWith(const std::string& text, const char* end)
{
    const std::size_t length = std::strlen(end);
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

}  // namespace

std::string TrackTitle(const char* title, const char* handlerName)
{
    if (title && title[0] != '\0') {
        return title;
    }
    if (!handlerName) {
        return "";
    }
    const std::string handler = handlerName;
    // "SoundHandler" gives no title, while a handler called "Narration" is kept as one.
    if (handler == "Core Media Audio" || EndsWith(handler, "Handler")) {
        return "";
    }
    return handler;
}

void ChooseTimecode(const TimecodeSource& source, std::string* timecode, FrameRate* rate)
{
    timecode->clear();
    *rate = {};
    const char* tag = source.formatTag ? source.formatTag : source.dataTag ? source.dataTag : source.videoTag;
    // The rate is chosen apart from the tag: a format tag takes the video rate, or without one the
    // rate of a tagged data stream. With neither there is no rate, and the tag is given up.
    const FrameRate chosen = source.videoRate.known() ? source.videoRate
                             : source.dataTag         ? source.dataRate
                                                      : FrameRate{};
    if (!tag || !chosen.known()) {
        return;
    }
    const std::optional<Timecode> label = ParseTimecode(tag);
    // Both outputs were cleared above and are set only together, so a caller never gets a label
    // without its rate.
    if (!label || !TimecodeFrame(*label, chosen)) {
        return;
    }
    *timecode = TimecodeText(*label);
    *rate = chosen;
}

void DescribeTracks(const AVFormatContext& format, int chosen, FileTracks* out)
{
    out->tracks.clear();
    out->chosenTrack = chosen >= 0 ? TrackOfStream(format, chosen) : 0;
    TimecodeSource timecode;
    timecode.formatTag = Tag(format.metadata, "timecode");
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        const AVCodecParameters& parameters = *stream.codecpar;
        switch (parameters.codec_type) {
        case AVMEDIA_TYPE_AUDIO: {
            AudioTrackInfo track;
            track.codec = CodecName(parameters.codec_id);
            track.channels = static_cast<std::uint32_t>(std::max(parameters.ch_layout.nb_channels, 0));
            track.layout = LayoutName(parameters.ch_layout);
            track.sampleRate = parameters.sample_rate;
            const char* language = Tag(stream.metadata, "language");
            // "und" is the language code for undetermined, so it is treated like a missing tag.
            track.language = language && std::strcmp(language, "und") != 0 ? language : "";
            track.title = TrackTitle(Tag(stream.metadata, "title"), Tag(stream.metadata, "handler_name"));
            track.durationSeconds = DurationSeconds(format, stream);
            track.decodable = avcodec_find_decoder(parameters.codec_id) != nullptr;
            out->tracks.push_back(std::move(track));
            break;
        }
        case AVMEDIA_TYPE_DATA:
            // Keeps the first data stream that has a timecode tag. Until then each one overwrites
            // the rate, which does no harm, as ChooseTimecode uses the data rate only with a data
            // tag.
            if (!timecode.dataTag) {
                timecode.dataTag = Tag(stream.metadata, "timecode");
                timecode.dataRate = Reduced(stream.avg_frame_rate);
            }
            break;
        case AVMEDIA_TYPE_VIDEO:
            // Cover art is stored as a video stream but has no timing of use here. Tag and rate
            // are taken together from the first real video stream with a known rate; one without a
            // rate is replaced by the next.
            if ((stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 && !timecode.videoRate.known()) {
                timecode.videoTag = Tag(stream.metadata, "timecode");
                timecode.videoRate = RateOf(stream);
            }
            break;
        default: break;
        }
    }
    ChooseTimecode(timecode, &out->startTimecode, &out->frameRate);
}

int StreamOfTrack(const AVFormatContext& format, std::uint32_t track)
{
    std::uint32_t seen = 0;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        // seen grows only on audio streams, as && stops before it on others. With video, audio,
        // data, audio, track 2 is stream 3. Track 0 never matches, because seen is at least 1 when
        // compared.
        if (format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && ++seen == track) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::uint32_t TrackOfStream(const AVFormatContext& format, int index)
{
    if (index < 0 || static_cast<unsigned>(index) >= format.nb_streams ||
        format.streams[index]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
        return 0;
    }
    std::uint32_t track = 0;
    for (int i = 0; i <= index; ++i) {
        track += format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? 1 : 0;
    }
    return track;
}

AudioStatus ListFileTracks(const std::string& path, FileTracks* out)
{
    OpenedFile file;
    // A non-zero status is returned before out is touched, so a failed open leaves the caller's
    // earlier contents in place.
    if (const AudioStatus err = OpenForDecoding(path, &file)) {
        return err;
    }
    DescribeTracks(*file.demuxer->format, file.demuxer->streamIndex, out);
    return 0;
}
