/*
 * Sends the report through a 64 KiB buffer into a hidden temporary beside its destination, or
 * straight to standard output or a device. open() picks the route and sets the descriptor, which
 * the buffer reads through a pointer when it writes, so nothing should be streamed before open()
 * succeeds. commit() drains, closes and renames, in that order. Destroying the object without a
 * successful commit removes the temporary.
 */
#include "command/OutputFile.h"

#include "base/PathComponent.h"
#include "command/Interrupts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The reason comes from errno, so this must run right after the call that failed, before another
// can change it.
std::string Failure(const std::string& path)
{
    return "cannot write " + (path == "-" ? std::string("to standard output") : path) + ": " +
           std::strerror(errno);
}

// The folder a path's temporary goes in: the path's own folder ("." for a
// bare name), or for a path that ends in a slash, which names a folder, the
// path itself, where no file can be made in its place and making the
// temporary fails as writing it would.
std::string TemporaryFolder(const std::string& path)
{
    if (!path.empty() && path.back() == '/') {
        return path;
    }
    const std::string folder = deletingLastPathComponent(path);
    return folder.empty() ? "." : folder;
}

// The permissions a newly created file gets under the process's umask.
mode_t CreatedMode()
{
    // The mask can only be read by setting one, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A umask of 022 gives 0644.
    return 0666 & ~mask;
}

bool WriteAll(int fd, const char* data, std::size_t left)
{
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

OutputFile::~OutputFile()
{
    if (ownsFd_ && fd_ >= 0) {
        ::close(fd_);
    }
    // Empty after a successful commit, so the finished report is not touched here.
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        KeepOnInterrupt(temporary_.c_str());
    }
}

bool OutputFile::open(const std::string& path, std::string* error)
{
    path_ = path;
    if (path == "-") {
        fd_ = STDOUT_FILENO;
        return true;
    }
    struct stat status;
    // A path that cannot be examined, such as one not there yet, goes on to the temporary below.
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        if (S_ISDIR(status.st_mode)) {
            // stat() succeeded, so errno must be set by hand for Failure to read.
            errno = EISDIR;
            *error = Failure(path);
            return false;
        }
        // Renaming over a device or pipe would replace it with a regular file, so it is opened
        // itself.
        fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            *error = Failure(path);
            return false;
        }
        ownsFd_ = true;
        return true;
    }
    // Its name is whole before the file is made, so that nothing between
    // the two can fail and leave the file behind.
    std::string name = TemporaryFolder(path) + "/." + lastPathComponent(path) + ".XXXXXX";
    // mkstemp writes the characters it chose over the six X's, so name then holds the real path.
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) {
        *error = Failure(path);
        return false;
    }
    ownsFd_ = true;
    // Moved into the member first, so that the pointer registered next belongs to a string that
    // outlives this call.
    temporary_ = std::move(name);
    RemoveOnInterrupt(temporary_.c_str());
    // mkstemp gives access to the owner alone; the report should get the permissions of an
    // ordinarily created file.
    if (::fchmod(fd_, CreatedMode()) != 0) {
        *error = Failure(path);
        return false;
    }
    return true;
}

bool OutputFile::Buffer::drain()
{
    // After one failure nothing more is written; what is held is dropped below, so callers can go
    // on streaming without filling the buffer for good.
    if (failure_ == 0 && !WriteAll(*fd_, pbase(), static_cast<std::size_t>(pptr() - pbase()))) {
        failure_ = errno;
    }
    setp(data_.data(), data_.data() + data_.size());
    // Brings back the first failure's errno, which later calls may have changed, so that commit()
    // reports the real cause.
    errno = failure_;
    return failure_ == 0;
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c)
{
    if (!drain()) {
        return traits_type::eof();
    }
    // Called with eof there is no character to store, only the buffer to empty; not_eof then
    // returns a value that still means success.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize OutputFile::Buffer::xsputn(const char* text, std::streamsize count)
{
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::copy(text, text + size, pptr());
        pbump(static_cast<int>(count));
        return count;
    }
    if (!drain()) {
        return 0;
    }
    // Text of 65536 bytes or more would not leave room in the buffer, so it goes directly to the
    // file. The drain above has already written what came before it, which keeps the order.
    if (size < data_.size()) {
        std::copy(text, text + size, pptr());
        pbump(static_cast<int>(count));
        return count;
    }
    if (!WriteAll(*fd_, text, size)) {
        failure_ = errno;
        return 0;
    }
    return count;
}

bool OutputFile::commit(std::string* error)
{
    // Also catches a write that failed earlier while streaming, since drain() keeps failing after
    // the first.
    if (!buffer_.drain()) {
        *error = Failure(path_);
        return false;
    }
    if (!ownsFd_) {
        return true;
    }
    const int fd = fd_;
    // Cleared before closing, so the destructor cannot close the same number again, even when
    // close() fails.
    fd_ = -1;
    // Some file systems report a failed write only at close, so this is checked before the old
    // report is replaced.
    if (::close(fd) != 0) {
        *error = Failure(path_);
        return false;
    }
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
            *error = Failure(path_);
            return false;
        }
        KeepOnInterrupt(temporary_.c_str());
        temporary_.clear();
    }
    return true;
}

bool IsOneOf(const std::string& path, const std::vector<std::string>& files)
{
    struct stat output {};
    // An output that does not exist yet cannot be one of the inputs.
    if (path == "-" || ::stat(path.c_str(), &output) != 0 || !S_ISREG(output.st_mode)) {
        return false;
    }
    struct stat input {};
    for (const std::string& file : files) {
        if (::stat(file.c_str(), &input) == 0 &&
            SameFile({input.st_dev, input.st_ino}, {output.st_dev, output.st_ino})) {
            return true;
        }
    }
    return false;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode;
}
