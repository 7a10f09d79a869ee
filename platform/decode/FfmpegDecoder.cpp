// AudioDecoder on FFmpeg's libraries for the stream a file is measured by:
// libavformat demuxes (FfmpegDemuxer) and hands every packet straight to the
// stream's decoder (FfmpegStreamDecoder).

#include "decode/AudioDecoder.h"
#include "decode/FfmpegDemuxer.h"
#include "decode/FfmpegLog.h"
#include "decode/FfmpegOpen.h"
#include "decode/FfmpegStreamDecoder.h"
#include "decode/FfmpegStreamLength.h"
#include "decode/FfmpegTracks.h"
#include "decode/FileSource.h"

#include <optional>
#include <utility>

namespace {

// The demuxer's packets as they come, of whatever stream.
class DirectFeed final : public PacketFeed {
public:
    explicit DirectFeed(FfmpegDemuxer& demuxer) : demuxer_(demuxer) {}
    void next(int, AVPacket* packet, FeedItem* item) override
    {
        item->result = av_read_frame(demuxer_.format.get(), packet);
    }

private:
    FfmpegDemuxer& demuxer_;
};

class FfmpegDecoder final : public AudioDecoder {
public:
    FfmpegDecoder(std::unique_ptr<FileSource> source, std::unique_ptr<FfmpegDemuxer> demuxer)
        : source_(std::move(source)),
          demuxer_(std::move(demuxer)),
          feed_(*demuxer_),
          decoder_(*demuxer_, demuxer_->streamIndex, demuxer_->codec, &seen_)
    {
    }

    AudioStatus open(bool estimated, const std::optional<PacketCount>& counted, const LoggedErrors& before)
    {
        return decoder_.open(*source_, estimated, counted, before);
    }
    const DecodedStream& stream() const override { return decoder_.stream(); }
    AudioStatus read(float* out, std::uint32_t* ioFrames) override
    {
        return decoder_.read(out, ioFrames, feed_);
    }
    void describeTracks(FileTracks* out) const override
    {
        DescribeTracks(*demuxer_->format, demuxer_->streamIndex, out);
    }

private:
    std::unique_ptr<FileSource> source_;
    std::unique_ptr<FfmpegDemuxer> demuxer_;
    DirectFeed feed_;
    LoggedErrors seen_;  // the libraries' error log, as last reported
    FfmpegStreamDecoder decoder_;
};

}  // namespace

AudioStatus OpenAudioDecoder(const std::string& path, std::unique_ptr<AudioDecoder>* outDecoder)
{
    OpenedFile file;
    if (const AudioStatus err = OpenForDecoding(path, &file)) {
        return err;
    }
    // Where the container states no length, or only estimates one from the
    // bit rate, count the packets on a first pass and decode on a second.
    const bool estimated = LengthIsEstimated(*file.demuxer->format, *file.demuxer->stream());
    std::optional<PacketCount> counted;
    if (estimated && file.source->seekable) {
        const std::vector<PacketCount> counts = CountPackets(*file.demuxer, {file.demuxer->streamIndex});
        counted = counts.front();
        if (const AudioStatus err = ReopenAfterCounting(&file)) {
            return err;
        }
    }
    auto decoder = std::make_unique<FfmpegDecoder>(std::move(file.source), std::move(file.demuxer));
    if (const AudioStatus err = decoder->open(estimated, counted, file.before)) {
        return err;
    }
    *outDecoder = std::move(decoder);
    return 0;
}
