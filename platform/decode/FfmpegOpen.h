// The steps every decoder of a file takes to open it: the libraries' log
// watched and their blocks limited, the file opened, its container opened
// and probed (FfmpegDemuxer), and, after a first pass that counted packets,
// opened again.
#pragma once

#include "decode/FfmpegDemuxer.h"
#include "decode/FfmpegLog.h"
#include "decode/FileSource.h"

#include <memory>
#include <string>

struct OpenedFile {
    std::unique_ptr<FileSource> source;
    std::string probeName;
    std::unique_ptr<FfmpegDemuxer> demuxer;
    LoggedErrors before;  // the log before the demuxer was opened
};

// Opens the file at path and its container, with the stream FFmpeg's command
// line would measure chosen.
AudioStatus OpenForDecoding(const std::string& path, OpenedFile* out);

// Opens the container of file again from its start, after a pass that read
// it through; what that pass logged is not the new demuxer's.
AudioStatus ReopenAfterCounting(OpenedFile* file);
