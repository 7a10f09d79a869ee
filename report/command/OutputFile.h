// Where the report goes: a file that appears whole or not at all, or
// standard output for "-".
#pragma once

#include <sys/types.h>

#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A temporary not committed is removed, and removed too when the run
    // is interrupted (Interrupts.h).
    ~OutputFile();

    // Gets ready to write path, so that a path that cannot be written is
    // known before any file is measured. A regular file (or a path not there
    // yet) is written as a temporary beside it, renamed over it when
    // complete; "-" is standard output; anything else (a device, a pipe) is
    // opened and written directly. On failure returns false and says why in
    // *error.
    bool open(const std::string& path, std::string* error);

    // Where the contents are written, bit by bit as they are made, once open.
    std::ostream& stream() { return stream_; }

    // Puts what was written in place. On failure returns false, says why in
    // *error, and leaves no partial file at the path.
    bool commit(std::string* error);

private:
    // Holds what is written until there is enough to write to the file.
    class Buffer final : public std::streambuf {
    public:
        explicit Buffer(const int* fd) : fd_(fd) { setp(data_.data(), data_.data() + data_.size()); }
        // Writes what is held; false (and errno says why) when it could not,
        // then and for every write after.
        bool drain();

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override { return drain() ? 0 : -1; }

    private:
        const int* fd_;
        std::array<char, 1 << 16> data_;
        int failure_ = 0;  // the errno of the first write that failed
    };

    std::string path_;
    std::string temporary_;  // empty when writing directly
    int fd_ = -1;
    bool ownsFd_ = false;
    Buffer buffer_{&fd_};
    std::ostream stream_{&buffer_};
};

// Whether path names a regular file that is also one of files, by the same
// name or another (./a.wav, a link): a report written there would put an end
// to audio it is about to measure.
bool IsOneOf(const std::string& path, const std::vector<std::string>& files);

// Where a file is: its inode on its device. Inode numbers repeat from one
// file system to the next, so a file is the same one only where both match.
struct FileIdentity {
    dev_t device;
    ino_t inode;
};

bool SameFile(const FileIdentity& a, const FileIdentity& b);
