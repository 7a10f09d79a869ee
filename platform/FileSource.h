// The one file a decoder may read, opened by path, and cursors into it that
// FFmpeg reads through. Each cursor keeps its own position, so several
// demuxers can read the same open file.
#pragma once

#include "AudioFormat.h"

#include <cstdint>
#include <memory>
#include <string>

struct FileSource {
    int fd = -1;
    bool seekable = false;  // a regular file; pipes and devices are read in order
    std::int64_t size = 0;

    // Opens path for reading: kAudioFileErr_NoSuchFile where nothing is
    // there. A directory is refused.
    static AudioStatus Open(const std::string& path, std::unique_ptr<FileSource>* out);
    ~FileSource();
};

struct FileCursor {
    const FileSource* file = nullptr;
    std::int64_t offset = 0;

    // FFmpeg's read and seek callbacks; opaque is the FileCursor.
    static int Read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);
};
