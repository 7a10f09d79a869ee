/*
 * Opens a file for reading and serves its bytes to FFmpeg through callbacks. Open classifies the
 * descriptor once, and that steers the rest: a regular file is read with pread at each cursor's
 * own offset, anything else with read, in the order it arrives. Cursors share the descriptor and,
 * for a pipe, the bytes that Read collects and head() returns.
 */
#include "decode/FileSource.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

AudioStatus FileSource::Open(const std::string& path, std::unique_ptr<FileSource>* out)
{
    auto source = std::make_unique<FileSource>();
    do {
        source->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (source->fd < 0 && errno == EINTR);
    if (source->fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR: return kAudioFileErr_NoSuchFile;
        case EACCES: return kAudioFileErr_PermissionDenied;
        default: return AVERROR(errno);
        }
    }
    struct stat info;
    if (fstat(source->fd, &info) != 0) {
        // The error is taken before source is destroyed, whose destructor closes the descriptor.
        return AVERROR(errno);
    }
    // A read-only open succeeds on a directory, so only the mode tells it apart.
    if (S_ISDIR(info.st_mode)) {
        return kAudioFileErr_IsDirectory;
    }
    source->seekable = S_ISREG(info.st_mode);
    source->size = info.st_size;
    if (!source->seekable) {
        // Kept as it is read, inside FFmpeg's read callback, which must not
        // allocate.
        source->pipeHead.reserve(kHeadBytes);
    }
    *out = std::move(source);
    return 0;
}

std::vector<std::uint8_t> FileSource::head() const
{
    if (!seekable) {
        return pipeHead;
    }
    std::vector<std::uint8_t> bytes(kHeadBytes);
    ssize_t count;
    do {
        count = ::pread(fd, bytes.data(), bytes.size(), 0);
    } while (count < 0 && errno == EINTR);
    bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return bytes;
}

FileSource::~FileSource()
{
    if (fd >= 0) {
        ::close(fd);
    }
}

int FileCursor::Read(void* opaque, std::uint8_t* buffer, int size) noexcept
{
    auto& cursor = *static_cast<FileCursor*>(opaque);
    ssize_t count;
    do {
        count = cursor.file->seekable
                    ? ::pread(cursor.file->fd, buffer, static_cast<size_t>(size), cursor.offset)
                    : ::read(cursor.file->fd, buffer, static_cast<size_t>(size));
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        return AVERROR(errno);
    }
    // FFmpeg expects the end of the data as AVERROR_EOF, not as a count of 0.
    if (count == 0) {
        return AVERROR_EOF;
    }
    auto& head = cursor.file->pipeHead;
    // The clamp keeps the head within the capacity Open reserved, so insert never reallocates:
    // with 65000 bytes held and 4096 read, 536 are appended.
    if (!cursor.file->seekable && head.size() < FileSource::kHeadBytes) {
        head.insert(head.end(), buffer,
                    buffer + std::min<std::size_t>(static_cast<std::size_t>(count),
                                                   FileSource::kHeadBytes - head.size()));
    }
    cursor.offset += count;
    return static_cast<int>(count);
}

std::int64_t FileCursor::Seek(void* opaque, std::int64_t offset, int whence) noexcept
{
    auto& cursor = *static_cast<FileCursor*>(opaque);
    std::int64_t target;
    // AVSEEK_FORCE is a flag that may be combined with whence, so it is masked off before the
    // comparison.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return cursor.file->size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = cursor.offset + offset; break;
    case SEEK_END: target = cursor.file->size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0) {
        return AVERROR(EINVAL);
    }
    // Nothing is read here. In a regular file a target past the end is accepted, and the next Read
    // there reports the end.
    cursor.offset = target;
    return target;
}
