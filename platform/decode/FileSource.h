// The one file a decoder may read, opened by path, and cursors into it that
// FFmpeg reads through. Each cursor keeps its own position, so several
// demuxers can read the same open file.
#pragma once

#include "base/AudioFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FileSource {
    static constexpr std::size_t kHeadBytes = 1 << 16;

    int fd = -1;
    bool seekable = false;  // a regular file; pipes and devices are read in order
    std::int64_t size = 0;
    std::vector<std::uint8_t> pipeHead;  // the first bytes a pipe delivered

    // The file's first bytes, up to kHeadBytes: read from a file, or as far
    // as a pipe has been read.
    std::vector<std::uint8_t> head() const;

    // Opens path for reading: kAudioFileErr_NoSuchFile where nothing is
    // there, kAudioFileErr_PermissionDenied where the system refuses it, and
    // kAudioFileErr_IsDirectory for a directory; any other failure is the
    // system's errno as FFmpeg spells it.
    static AudioStatus Open(const std::string& path, std::unique_ptr<FileSource>* out);
    ~FileSource();
};

struct FileCursor {
    FileSource* file = nullptr;
    std::int64_t offset = 0;

    // FFmpeg's read and seek callbacks; opaque is the FileCursor. Neither
    // allocates nor throws.
    static int Read(void* opaque, std::uint8_t* buffer, int size) noexcept;
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) noexcept;
};
