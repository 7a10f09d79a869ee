#include "judge/DamageJudge.h"

#include "headers/Id3v2Header.h"

#include <algorithm>

namespace {

// The length in bytes of the whole ID3v2 tags at the start of data, one right
// after another; 0 where it begins with none. Only a tag whose header lies
// within data is seen.
std::int64_t TagsAt(std::span<const std::uint8_t> data)
{
    std::int64_t length = 0;
    while (length < static_cast<std::int64_t>(data.size())) {
        const std::int64_t tag = Id3v2TagLength(data.subspan(static_cast<std::size_t>(length)));
        if (tag == 0) {
            break;
        }
        length += tag;
    }
    return length;
}

bool Counts(ErrorSource source)
{
    return source == ErrorSource::Demuxer || source == ErrorSource::Audio;
}

}  // namespace

DamageJudge::DamageJudge(const StreamLength& length, std::size_t frameBytes)
    : length_(length), frameBytes_(frameBytes)
{
}

void DamageJudge::opened(const OpenReport& report)
{
    std::uint64_t counted = 0;
    for (std::size_t i = 0; i < kErrorSources; ++i) {
        if (Counts(static_cast<ErrorSource>(i))) {
            counted += report.errors[i];
        }
    }
    const bool onlyDemuxer = counted == report.errors[static_cast<std::size_t>(ErrorSource::Demuxer)];
    const bool ahead = length_.counted && onlyDemuxer && report.earliestDemuxerError > report.readInOrderTo;
    if (counted != 0 && !ahead) {
        damaged_ = true;
    }
}

std::size_t DamageJudge::packetRead(const PacketSeen& packet)
{
    if (!firstPts_) {
        firstPts_ = packet.pts;
    }
    lastPts_ = packet.pts;
    if (!packet.pos) {
        inTag_ = false;
    } else {
        if (!tagEnd_ || *packet.pos >= *tagEnd_) {
            // Past the end of the tags, which were therefore whole.
            errorInTag_ = false;
            tagEnd_.reset();
            if (const std::int64_t length = TagsAt(packet.data)) {
                tagEnd_ = *packet.pos + length;
                tagPts_ = packet.pts;
            }
        }
        inTag_ = tagEnd_.has_value();
    }
    std::size_t size = packet.data.size();
    if (frameBytes_ > 0) {
        size -= size % frameBytes_;
    }
    if (size > 0) {
        failedSinceInput_ = false;
    }
    return size;
}

void DamageJudge::errorsLogged(ErrorSource source, std::uint64_t count)
{
    if (count > 0 && Counts(source)) {
        pendingError_ = true;
    }
}

void DamageJudge::dataRejected()
{
    pendingError_ = true;
}

void DamageJudge::frameDecoded(std::int64_t samples, std::optional<std::int64_t> pts)
{
    weighErrors();
    failedSinceInput_ = false;
    if (samples <= 0) {
        return;
    }
    // A decoder that holds frames back delivers some from before the error
    // only after it: those begin before the packet the error was found in.
    if (ended_ && (!pts || !endPts_ || *pts >= *endPts_)) {
        damaged_ = true;
        return;
    }
    decoded_ += samples;
}

void DamageJudge::decoderFailed()
{
    pendingError_ = true;
    spent_ = failedSinceInput_;
    failedSinceInput_ = true;
}

void DamageJudge::inputEnded()
{
    weighErrors();
    inTag_ = false;
    if (!errorInTag_) {
        return;
    }
    errorInTag_ = false;
    if (decoded_ != decodedBeforeTagError_ || !endsStream(tagPts_)) {
        damaged_ = true;
    }
}

void DamageJudge::decoderDrained()
{
    weighErrors();
    const std::int64_t promised =
        std::max(length_.statedFrames.value_or(0), length_.countedFrames.value_or(0));
    if (decoded_ == 0 && promised > 0) {
        damaged_ = true;
    }
}

void DamageJudge::parametersChanged()
{
    damaged_ = true;
}

void DamageJudge::samplesBeyondAudio()
{
    damaged_ = true;
}

void DamageJudge::weighErrors()
{
    if (pendingError_) {
        pendingError_ = false;
        if (!forgiven(lastPts_)) {
            damaged_ = true;
        }
    }
}

bool DamageJudge::forgiven(std::optional<std::int64_t> pts)
{
    if (inTag_) {
        if (!errorInTag_) {
            errorInTag_ = true;
            decodedBeforeTagError_ = decoded_;
        }
        return true;
    }
    return endsStream(pts);
}

bool DamageJudge::pastStatedEnd(std::optional<std::int64_t> pts) const
{
    if (decoded_ == 0) {
        return false;  // no stream ends before its first audio
    }
    if (!length_.statedFrames || decoded_ >= *length_.statedFrames) {
        return true;
    }
    // The stated frames may include padding the decoder drops at the end (an
    // MP3's LAME header states it apart from the length): where they were not
    // all decoded, the packet's place in the stream tells.
    if (!pts || !firstPts_ || !length_.statedEnd || *pts < *firstPts_) {
        return false;
    }
    return static_cast<std::uint64_t>(*pts) - static_cast<std::uint64_t>(*firstPts_) >=
           static_cast<std::uint64_t>(*length_.statedEnd);
}

bool DamageJudge::endsStream(std::optional<std::int64_t> pts)
{
    if (!pastStatedEnd(pts)) {
        return false;
    }
    if (!ended_) {
        ended_ = true;
        endPts_ = pts;
    }
    return true;
}
