#include "StreamEnd.h"

extern "C" {
#include <libavutil/avutil.h>
}

namespace {

// The length in bytes of the ID3v2 tag whose header data begins with, header
// and footer included; 0 where it begins with none: "ID3", a version of 2 to
// 4, a revision, flags with none of the undefined ones set, and a size of
// four bytes of seven bits each.
std::int64_t Id3v2TagLength(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHeaderBytes = 10;
    if (size < kHeaderBytes || data[0] != 'I' || data[1] != 'D' || data[2] != '3' || data[3] < 2 ||
        data[3] > 4 || data[4] == 0xFF || (data[5] & 0x0F) != 0) {
        return 0;
    }
    std::int64_t length = 0;
    for (std::size_t i = 6; i < kHeaderBytes; ++i) {
        if (data[i] & 0x80) {
            return 0;
        }
        length = length << 7 | data[i];
    }
    const bool footer = (data[5] & 0x10) != 0;
    return length + static_cast<std::int64_t>(footer ? 2 * kHeaderBytes : kHeaderBytes);
}

}  // namespace

StreamEnd::StreamEnd(std::int64_t statedFrames, std::int64_t statedDuration)
    : statedFrames_(statedFrames),
      statedDuration_(statedDuration),
      firstPts_(AV_NOPTS_VALUE),
      errorPts_(AV_NOPTS_VALUE),
      tagPts_(AV_NOPTS_VALUE)
{
}

void StreamEnd::packetRead(std::int64_t pts, std::int64_t pos, const std::uint8_t* data, std::size_t size)
{
    if (firstPts_ == AV_NOPTS_VALUE) {
        firstPts_ = pts;
    }
    if (pos < 0) {
        inTag_ = false;
        return;
    }
    if (pos >= tagEnd_) {
        // Past the end of a tag, which was therefore whole.
        errorInTag_ = false;
        tagEnd_ = -1;
        if (const std::int64_t length = Id3v2TagLength(data, size)) {
            tagEnd_ = pos + length;
            tagPts_ = pts;
        }
    }
    inTag_ = tagEnd_ >= 0;
}

bool StreamEnd::pastStatedEnd(std::int64_t pts) const
{
    if (decoded_ == 0) {
        return false;  // no stream ends before its first audio
    }
    if (statedFrames_ < 0 || decoded_ >= statedFrames_) {
        return true;
    }
    // The stated frames may include padding the decoder drops at the end (an
    // MP3's LAME header states it apart from the length): where they were not
    // all decoded, the packet's place in the stream tells.
    if (pts == AV_NOPTS_VALUE || firstPts_ == AV_NOPTS_VALUE || statedDuration_ == AV_NOPTS_VALUE ||
        pts < firstPts_) {
        return false;
    }
    return static_cast<std::uint64_t>(pts) - static_cast<std::uint64_t>(firstPts_) >=
           static_cast<std::uint64_t>(statedDuration_);
}

bool StreamEnd::errorIsNoDamage(std::int64_t pts)
{
    if (inTag_) {
        if (!errorInTag_) {
            errorInTag_ = true;
            decodedBeforeTagError_ = decoded_;
        }
        return true;
    }
    return errorAfterEnd(pts);
}

bool StreamEnd::inputEnded()
{
    inTag_ = false;
    if (!errorInTag_) {
        return true;
    }
    errorInTag_ = false;
    return decoded_ == decodedBeforeTagError_ && errorAfterEnd(tagPts_);
}

bool StreamEnd::errorAfterEnd(std::int64_t pts)
{
    if (!pastStatedEnd(pts)) {
        return false;
    }
    if (!errorSeen_) {
        errorSeen_ = true;
        errorPts_ = pts;
    }
    return true;
}

bool StreamEnd::frameDecoded(std::int64_t samples, std::int64_t pts)
{
    if (samples <= 0) {
        return true;
    }
    // A decoder that holds frames back delivers some from before the error
    // only after it: those begin before the packet the error was found in.
    if (errorSeen_ && (pts == AV_NOPTS_VALUE || errorPts_ == AV_NOPTS_VALUE || pts >= errorPts_)) {
        return false;
    }
    decoded_ += samples;
    return true;
}
