// AudioDecoder on FFmpeg's libraries for channels chosen from several audio
// streams of one file: one demuxer reads the file once, and each chosen
// stream has a decoder and a judge of its own (FfmpegStreamDecoder), fed
// from a queue of its packets. A stream whose packets come ahead of the
// others' is held in its queue until its decoder asks for them; the
// queues are bounded, and a stream that has sent nothing for as long as
// they hold is taken to have ended. The streams' frames are aligned by
// the time of each one's first, and the chosen channels interleaved.

#include "decode/AudioDecoder.h"
#include "decode/FfmpegOpen.h"
#include "decode/FfmpegStreamDecoder.h"
#include "decode/FfmpegStreamLength.h"
#include "decode/FfmpegTracks.h"
#include "decode/SelectionPlan.h"

#include <algorithm>
#include <utility>

namespace {

// The bytes the queues may hold at once: seconds of 16 tracks of PCM, an
// hour of AAC. Packets of a stream that runs ahead by more than this are
// only seen once the stream behind is taken to have ended.
constexpr std::size_t kMaxQueuedBytes = std::size_t{64} << 20;
// What an item of a queue costs besides its packet's bytes.
constexpr std::size_t kItemBytes = 64;
// A feed's item that holds only what was logged.
constexpr int kNothingRead = 1;
// The frames each stream's buffer holds between the decoder and the
// interleaving.
constexpr std::uint32_t kBlockFrames = 4096;

struct Queued {
    PacketPtr packet;  // null for an end or what was logged alone
    int result = kNothingRead;
    ErrorCounts logged{};
};

// A stream's items in the order read: taken from the front, added at the
// back, the room of those taken kept for those to come.
class Queue {
public:
    bool empty() const { return first_ == items_.size(); }
    Queued& front() { return items_[first_]; }
    void push(Queued item) { items_.push_back(std::move(item)); }
    void pop()
    {
        items_[first_] = Queued{};
        if (++first_ == items_.size()) {
            items_.clear();
            first_ = 0;
        } else if (first_ >= kCompactAfter && 2 * first_ >= items_.size()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(first_));
            first_ = 0;
        }
    }

private:
    static constexpr std::size_t kCompactAfter = 256;
    std::vector<Queued> items_;
    std::size_t first_ = 0;
};

// One demuxer's packets shared among the chosen streams, each in a queue of
// its own, in the order read, with what the libraries logged while each was
// read. A stream asks for its next item, and the demuxer reads on until
// one is there.
class QueueFeed final : public PacketFeed {
public:
    QueueFeed(FfmpegDemuxer& demuxer, LoggedErrors* seen) : demuxer_(demuxer), seen_(seen) {}

    void setStreams(std::vector<int> indices)
    {
        indices_ = std::move(indices);
        queues_.clear();
        queues_.resize(indices_.size());
        starved_.assign(indices_.size(), false);
    }

    // Whether stream was taken to have ended with packets of the others held.
    bool starved(std::size_t member) const { return starved_[member]; }

    void next(int stream, AVPacket* packet, FeedItem* item) override
    {
        const std::size_t member = MemberOf(stream);
        Queue& queue = queues_[member];
        while (queue.empty()) {
            if (ended_ || queuedBytes_ > kMaxQueuedBytes) {
                starved_[member] = !ended_;
                item->result = AVERROR_EOF;
                return;
            }
            if (const int err = readOne(); err < 0) {
                item->result = err;
                return;
            }
        }
        Queued& front = queue.front();
        item->result = front.result;
        item->logged = front.logged;
        if (front.packet) {
            queuedBytes_ -= kItemBytes + static_cast<std::size_t>(std::max(front.packet->size, 0));
            av_packet_move_ref(packet, front.packet.get());
            item->result = 0;
            spare_.push_back(std::move(front.packet));
        } else {
            queuedBytes_ -= kItemBytes;
        }
        queue.pop();
    }

private:
    std::size_t MemberOf(int stream) const
    {
        return static_cast<std::size_t>(std::find(indices_.begin(), indices_.end(), stream) -
                                        indices_.begin());
    }

    // Reads one packet, or the end, into the queues. Fails only where memory
    // runs out.
    int readOne()
    {
        PacketPtr packet;
        if (spare_.empty()) {
            packet.reset(av_packet_alloc());
        } else {
            packet = std::move(spare_.back());
            spare_.pop_back();
        }
        if (!packet) {
            return AVERROR(ENOMEM);
        }
        const int result = av_read_frame(demuxer_.format.get(), packet.get());
        const LoggedErrors& now = FfmpegErrorsLogged();
        const ErrorCounts logged = ErrorsSince(now, *seen_);
        *seen_ = now;
        const bool anyLogged =
            std::any_of(logged.begin(), logged.end(), [](std::uint64_t n) { return n > 0; });
        const std::size_t owner = result < 0 ? indices_.size() : MemberOf(packet->stream_index);
        ended_ = result < 0;
        for (std::size_t i = 0; i < indices_.size(); ++i) {
            Queued item;
            item.logged = logged;
            if (result < 0) {
                item.result = result;
            } else if (i == owner) {
                queuedBytes_ += static_cast<std::size_t>(std::max(packet->size, 0));
                item.packet = std::move(packet);
            } else if (!anyLogged) {
                continue;
            }
            queuedBytes_ += kItemBytes;
            queues_[i].push(std::move(item));
        }
        if (packet) {
            av_packet_unref(packet.get());
            spare_.push_back(std::move(packet));
        }
        return 0;
    }

    FfmpegDemuxer& demuxer_;
    LoggedErrors* seen_;
    std::vector<int> indices_;
    std::vector<Queue> queues_;
    std::vector<PacketPtr> spare_;  // packets emptied, to be read into again
    std::vector<bool> starved_;
    std::size_t queuedBytes_ = 0;
    bool ended_ = false;
};

// A chosen stream: its decoder and the frames decoded ahead of the others.
struct Member {
    std::unique_ptr<FfmpegStreamDecoder> decoder;
    std::uint32_t track = 0;
    std::vector<float> buffer;  // kBlockFrames frames of its channels
    std::size_t first = 0;      // the first frame not yet delivered
    std::size_t count = 0;      // the frames from there on
    bool ended = false;
};

// Where each channel delivered comes from.
struct Tap {
    std::size_t member;
    std::uint32_t channel;  // from 0
};

class FfmpegSelectionDecoder final : public AudioDecoder {
public:
    FfmpegSelectionDecoder(std::unique_ptr<FileSource> source, std::unique_ptr<FfmpegDemuxer> demuxer)
        : source_(std::move(source)), demuxer_(std::move(demuxer)), feed_(*demuxer_, &seen_)
    {
    }

    AudioStatus open(const AudioSelection& selection, const std::vector<int>& indices, bool estimated,
                     const std::vector<PacketCount>& counts, const LoggedErrors& before);
    const DecodedStream& stream() const override { return stream_; }
    AudioStatus read(float* out, std::uint32_t* ioFrames) override;
    void describeTracks(FileTracks* out) const override
    {
        DescribeTracks(*demuxer_->format, demuxer_->streamIndex, out);
    }
    SelectionSpan span() const override { return span_; }

private:
    AudioStatus fill(Member& member);
    AudioStatus plan(const AudioSelection& selection);
    AudioStatus finish();
    void Interleave(float* out, std::size_t frames);

    std::unique_ptr<FileSource> source_;
    std::unique_ptr<FfmpegDemuxer> demuxer_;
    LoggedErrors seen_;
    QueueFeed feed_;
    std::vector<Member> members_;
    std::vector<Tap> taps_;
    std::vector<const float*> sources_;  // where each channel's next frame is, while interleaving
    std::vector<std::size_t> strides_;   // the floats from one of its frames to the next
    std::vector<std::int64_t> skips_;
    std::int64_t left_ = 0;  // the frames the part still holds
    bool finished_ = false;
    SelectionSpan span_;
    DecodedStream stream_{};
};

AudioStatus FfmpegSelectionDecoder::open(const AudioSelection& selection, const std::vector<int>& indices,
                                         bool estimated, const std::vector<PacketCount>& counts,
                                         const LoggedErrors& before)
{
    feed_.setStreams(indices);
    members_.resize(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        Member& member = members_[i];
        const AVStream& stream = *demuxer_->format->streams[indices[i]];
        const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
        if (!codec) {
            return kAudioFileErr_NotInFile;
        }
        member.track = TrackOfStream(*demuxer_->format, indices[i]);
        member.decoder = std::make_unique<FfmpegStreamDecoder>(*demuxer_, indices[i], codec, &seen_);
        const std::optional<PacketCount> counted =
            counts.empty() ? std::nullopt : std::optional<PacketCount>(counts[i]);
        if (const AudioStatus err = member.decoder->open(*source_, estimated, counted, before)) {
            return err;
        }
        if (member.decoder->stream().sampleRate != members_.front().decoder->stream().sampleRate) {
            return kAudioFileErr_NotInFile;
        }
        member.buffer.resize(std::size_t{kBlockFrames} * member.decoder->stream().channels);
    }

    // Every channel of the one track, or those chosen.
    const DecodedStream& first = members_.front().decoder->stream();
    std::vector<ChannelSource> sources = selection.sources;
    if (sources.empty()) {
        for (std::uint32_t channel = 1; channel <= first.channels; ++channel) {
            sources.push_back({members_.front().track, channel});
        }
    }
    std::vector<std::string> codecs;
    for (const ChannelSource& source : sources) {
        const auto member =
            static_cast<std::size_t>(std::find_if(members_.begin(), members_.end(),
                                                  [&](const Member& m) { return m.track == source.track; }) -
                                     members_.begin());
        const DecodedStream& decoded = members_[member].decoder->stream();
        if (source.channel < 1 || source.channel > decoded.channels) {
            return kAudioFileErr_NotInFile;
        }
        taps_.push_back({member, source.channel - 1});
        stream_.positions.push_back(decoded.positions[source.channel - 1]);
        if (std::find(codecs.begin(), codecs.end(), decoded.codec) == codecs.end()) {
            codecs.push_back(decoded.codec);
        }
    }
    sources_.resize(taps_.size());
    for (const Tap& tap : taps_) {
        strides_.push_back(members_[tap.member].decoder->stream().channels);
    }
    if (!selection.positions.empty()) {
        if (selection.positions.size() != sources.size()) {
            return kAudioFileErr_NotInFile;
        }
        stream_.positions = selection.positions;
    }
    stream_.sampleRate = first.sampleRate;
    stream_.channels = static_cast<std::uint32_t>(sources.size());
    stream_.container = first.container;
    // The file's tags as its first stream reads them with its own.
    stream_.tags = first.tags;
    stream_.headerGain = first.headerGain;
    for (const std::string& codec : codecs) {
        stream_.codec += (stream_.codec.empty() ? "" : " + ") + codec;
    }
    bool wholeTrack = members_.size() == 1 && sources.size() == first.channels;
    for (std::size_t c = 0; c < taps_.size(); ++c) {
        wholeTrack = wholeTrack && taps_[c].channel == c;
    }
    stream_.layout = !selection.layout.empty() ? selection.layout : wholeTrack ? first.layout : std::string();
    return plan(selection);
}

// Decodes the stream's next frames into its buffer, once it is empty.
AudioStatus FfmpegSelectionDecoder::fill(Member& member)
{
    std::uint32_t frames = kBlockFrames;
    const AudioStatus err = member.decoder->read(member.buffer.data(), &frames, feed_);
    member.decoder->reportLogged();
    if (err) {
        return err;
    }
    member.first = 0;
    member.count = frames;
    member.ended = frames < kBlockFrames;
    return 0;
}

// Decodes the first frames of every stream, which tell where each begins,
// and from there where the programme starts and how long it is.
AudioStatus FfmpegSelectionDecoder::plan(const AudioSelection& selection)
{
    const AVFormatContext& format = *demuxer_->format;
    const double origin =
        format.start_time != AV_NOPTS_VALUE ? static_cast<double>(format.start_time) / AV_TIME_BASE : 0.0;
    std::vector<std::int64_t> starts;
    std::vector<std::int64_t> lengths;
    for (Member& member : members_) {
        if (const AudioStatus err = fill(member)) {
            return err;
        }
        const AVStream& stream = *format.streams[member.decoder->index()];
        const std::optional<std::int64_t> time = member.decoder->firstTime() ? member.decoder->firstTime()
                                                 : stream.start_time != AV_NOPTS_VALUE
                                                     ? std::optional<std::int64_t>(stream.start_time)
                                                     : std::nullopt;
        const double seconds = time ? static_cast<double>(*time) * av_q2d(stream.time_base) - origin : 0.0;
        starts.push_back(seconds > 0.0 ? FrameAt(seconds, stream_.sampleRate)
                                       : -FrameAt(-seconds, stream_.sampleRate));
        lengths.push_back(member.decoder->stream().lengthFrames);
    }
    const SelectionPlan planned =
        PlanSelection(starts, selection.startSeconds, selection.endSeconds, stream_.sampleRate);
    skips_ = planned.skips;
    left_ = planned.frames;
    stream_.lengthFrames = PlannedLength(planned, starts, lengths);
    span_.startSeconds = static_cast<double>(planned.startFrame) / stream_.sampleRate;
    return 0;
}

// Drops up to *frames of the frames the stream holds; *frames is left with
// those still to drop.
void Drop(Member& member, std::int64_t* frames)
{
    const auto taken =
        static_cast<std::size_t>(std::min<std::int64_t>(*frames, static_cast<std::int64_t>(member.count)));
    member.first += taken;
    member.count -= taken;
    *frames -= static_cast<std::int64_t>(taken);
}

// The programme has ended with a stream that has no frames left: where
// another has some, it was the shortest.
AudioStatus FfmpegSelectionDecoder::finish()
{
    finished_ = true;
    std::size_t shortest = members_.size();
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (members_[i].count == 0 && members_[i].ended) {
            shortest = i;
            break;
        }
    }
    if (shortest == members_.size()) {
        return 0;
    }
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& other = members_[i];
        if (i == shortest) {
            continue;
        }
        if (other.count == 0 && !other.ended && skips_[i] == 0) {
            if (const AudioStatus err = fill(other)) {
                return err;
            }
        }
        if (other.count > 0 || feed_.starved(shortest)) {
            span_.shortestTrack = members_[shortest].track;
            return 0;
        }
    }
    return 0;
}

// frames of C channels, each from a stream of one: a loop the compiler
// turns into vectors and shuffles.
template <std::size_t C>
void InterleaveMonos(const float* const* sources, std::size_t frames, float* out)
{
    const float* from[C];
    for (std::size_t c = 0; c < C; ++c) {
        from[c] = sources[c];
    }
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < C; ++c) {
            out[f * C + c] = from[c][f];
        }
    }
}

// Frames of every stream from where each stands, their chosen channels
// side by side, frame after frame.
void FfmpegSelectionDecoder::Interleave(float* out, std::size_t frames)
{
    const std::size_t channels = taps_.size();
    for (std::size_t c = 0; c < channels; ++c) {
        const Member& member = members_[taps_[c].member];
        sources_[c] =
            member.buffer.data() + member.first * member.decoder->stream().channels + taps_[c].channel;
    }
    if (std::all_of(strides_.begin(), strides_.end(), [](std::size_t stride) { return stride == 1; })) {
        switch (channels) {
        case 2: return InterleaveMonos<2>(sources_.data(), frames, out);
        case 6: return InterleaveMonos<6>(sources_.data(), frames, out);
        case 8: return InterleaveMonos<8>(sources_.data(), frames, out);
        default: break;
        }
    }
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < channels; ++c) {
            out[c] = sources_[c][f * strides_[c]];
        }
        out += channels;
    }
}

// Each round decodes at most a block of every stream that has none, drops
// what a stream must before the programme starts, and interleaves the
// frames every stream has: the streams advance together, so that a queue
// holds no more than how far the packets of one run ahead of another's.
AudioStatus FfmpegSelectionDecoder::read(float* out, std::uint32_t* ioFrames)
{
    const std::uint32_t wanted = *ioFrames;
    const std::size_t channels = taps_.size();
    std::uint32_t delivered = 0;
    while (delivered < wanted && !finished_) {
        if (left_ == 0) {
            finished_ = true;
            break;
        }
        std::size_t ready = wanted - delivered;
        bool behind = false;  // a stream that has no frames yet has more to come
        for (std::size_t i = 0; i < members_.size(); ++i) {
            Member& member = members_[i];
            Drop(member, &skips_[i]);
            if (member.count == 0 && !member.ended) {
                if (const AudioStatus err = fill(member)) {
                    return err;
                }
                Drop(member, &skips_[i]);
            }
            behind = behind || (member.count == 0 && !member.ended);
            ready = std::min(ready, skips_[i] > 0 ? std::size_t{0} : member.count);
        }
        if (behind) {
            continue;
        }
        ready = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(ready), left_));
        if (ready == 0) {
            if (const AudioStatus err = finish()) {
                return err;
            }
            break;
        }
        Interleave(out + std::size_t{delivered} * channels, ready);
        for (Member& member : members_) {
            member.first += ready;
            member.count -= ready;
        }
        delivered += static_cast<std::uint32_t>(ready);
        if (left_ != kNoEnd) {
            left_ -= static_cast<std::int64_t>(ready);
        }
    }
    *ioFrames = delivered;
    return 0;
}

// The streams of the selection's tracks, or the one FFmpeg's command line
// would measure; every other stream is discarded.
AudioStatus ChooseStreams(const AudioSelection& selection, FfmpegDemuxer& demuxer, std::vector<int>* indices)
{
    indices->clear();
    if (selection.sources.empty()) {
        indices->push_back(demuxer.streamIndex);
    }
    for (const ChannelSource& source : selection.sources) {
        const int index = StreamOfTrack(*demuxer.format, source.track);
        if (index < 0) {
            return kAudioFileErr_NotInFile;
        }
        if (std::find(indices->begin(), indices->end(), index) == indices->end()) {
            indices->push_back(index);
        }
    }
    for (unsigned i = 0; i < demuxer.format->nb_streams; ++i) {
        const bool chosen =
            std::find(indices->begin(), indices->end(), static_cast<int>(i)) != indices->end();
        demuxer.format->streams[i]->discard = chosen ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    return 0;
}

}  // namespace

AudioStatus OpenSelectionDecoder(const std::string& path, const AudioSelection& selection,
                                 std::unique_ptr<AudioDecoder>* outDecoder)
{
    OpenedFile file;
    if (const AudioStatus err = OpenForDecoding(path, &file)) {
        return err;
    }
    std::vector<int> indices;
    if (const AudioStatus err = ChooseStreams(selection, *file.demuxer, &indices)) {
        return err;
    }
    // Where a container states no length for a stream, or only estimates
    // one, the packets are counted on a first pass, as for a file's stream.
    bool estimated = false;
    for (const int index : indices) {
        estimated =
            estimated || LengthIsEstimated(*file.demuxer->format, *file.demuxer->format->streams[index]);
    }
    std::vector<PacketCount> counts;
    if (estimated && file.source->seekable) {
        counts = CountPackets(*file.demuxer, indices);
        if (const AudioStatus err = ReopenAfterCounting(&file)) {
            return err;
        }
        if (const AudioStatus err = ChooseStreams(selection, *file.demuxer, &indices)) {
            return err;
        }
    }
    auto decoder = std::make_unique<FfmpegSelectionDecoder>(std::move(file.source), std::move(file.demuxer));
    if (const AudioStatus err = decoder->open(selection, indices, estimated, counts, file.before)) {
        return err;
    }
    *outDecoder = std::move(decoder);
    return 0;
}
