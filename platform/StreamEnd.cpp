#include "StreamEnd.h"

extern "C" {
#include <libavutil/avutil.h>
}

StreamEnd::StreamEnd(std::int64_t statedFrames, std::int64_t statedDuration)
    : statedFrames_(statedFrames),
      statedDuration_(statedDuration),
      firstPts_(AV_NOPTS_VALUE),
      errorPts_(AV_NOPTS_VALUE)
{
}

void StreamEnd::packetRead(std::int64_t pts)
{
    if (firstPts_ == AV_NOPTS_VALUE) {
        firstPts_ = pts;
    }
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
