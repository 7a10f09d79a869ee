#include "decode/FfmpegOpen.h"

#include "decode/ProbeName.h"

extern "C" {
#include <libavutil/mem.h>
}

namespace {

// The largest block the libraries may allocate at once. No audio stream
// needs a packet, frame or table near it (an index of a day of AAC is about
// 100 MB), but a damaged header can state frames of gigabytes, which the
// libraries allocate before they read a byte of them: a Monkey's Audio file
// of 181 bytes took 2 to 4 GB. Refused, such a file fails as out of memory.
constexpr std::size_t kLargestLibraryBlock = std::size_t{256} << 20;

void LimitLibraryBlocks()
{
    static const bool limited = (av_max_alloc(kLargestLibraryBlock), true);
    (void)limited;
}

}  // namespace

AudioStatus OpenForDecoding(const std::string& path, OpenedFile* out)
{
    InstallFfmpegLog();
    LimitLibraryBlocks();
    out->before = FfmpegErrorsLogged();
    FfmpegTallyErrorPositions();
    if (const AudioStatus err = FileSource::Open(path, &out->source)) {
        return err;
    }
    out->probeName = ProbeName(path);
    return OpenDemuxer(*out->source, out->probeName, &out->demuxer);
}

AudioStatus ReopenAfterCounting(OpenedFile* file)
{
    file->demuxer.reset();
    // What counting found, reading goes past again.
    file->before = FfmpegErrorsLogged();
    FfmpegTallyErrorPositions();
    return OpenDemuxer(*file->source, file->probeName, &file->demuxer);
}
