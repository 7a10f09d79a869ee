// Where the report goes: a file that appears whole or not at all, or
// standard output for "-".
#pragma once

#include <sys/types.h>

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

    // Writes contents and puts them in place. On failure returns false, says
    // why in *error, and leaves no partial file at the path.
    bool commit(const std::string& contents, std::string* error);

private:
    std::string path_;
    std::string temporary_;  // empty when writing directly
    int fd_ = -1;
    bool ownsFd_ = false;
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
