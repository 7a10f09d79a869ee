// Fuzz target: the bytes are a file, measured as a file that can seek, as
// a stream that cannot, and as a programme of its first two tracks' first
// channels (or of its one track's first 64) from a tenth of a second in,
// read by the decoder of several streams at once. Any crash, hang, leak or
// sanitizer report is a fault; a failed measurement is not.

#include "MeasureBytes.h"
#include "engine/ChannelRoles.h"
#include "engine/ExtAudioProcessor.h"
#include "engine/ProgrammeMeasurement.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string FdPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

bool MeasurePath(const std::string& path)
{
    double il;
    double lra;
    float tp;
    return ExtAudioReader(path, &il, &lra, &tp) == 0;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Two tracks' first channels as a stereo pair where the file has two
// tracks or more; else its one track whole.
bool MeasureAsProgramme(const std::string& path)
{
    FileTracks tracks;
    if (ListTracks(path, &tracks) != 0 || tracks.tracks.empty()) {
        return false;
    }
    SelectionRequest request{path, {}, false};
    if (tracks.tracks.size() >= 2) {
        request.selection.sources = {{1, 1}, {2, 1}};
        request.selection.positions = {ChannelPosition::FrontLeft, ChannelPosition::FrontRight};
        request.selection.layout = "stereo";
    } else {
        // As many of its channels as a programme can have: a damaged
        // header can claim billions.
        const std::uint32_t channels = std::min(tracks.tracks[0].channels, kMeterMaxChannels);
        for (std::uint32_t channel = 1; channel <= channels; ++channel) {
            request.selection.sources.push_back({1, channel});
        }
    }
    request.selection.startSeconds = 0.1;
    ProgrammeMeasurement measurement;
    return MeasureSelection(request, nullptr, nullptr, &measurement) == 0;
}

// Measured as a file, and as a programme of its tracks.
int MeasureAsFile(const std::uint8_t* data, std::size_t size)
{
    static const int fd = memfd_create("quorl-fuzz", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0 || !WriteAll(fd, data, size)) {
        return 0;
    }
    const std::string path = FdPath(fd);
    return int{MeasurePath(path)} + int{MeasureAsProgramme(path)};
}

// The whole input waits in the pipe, so that no writer has to run beside
// the measurement; inputs larger than the pipe can hold are only measured
// as files.
bool MeasureAsStream(const std::uint8_t* data, std::size_t size)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    bool measured = false;
    const int room = fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(size > 4096 ? size : 4096));
    if (room >= 0 && static_cast<std::size_t>(room) >= size && WriteAll(ends[1], data, size)) {
        ::close(ends[1]);
        ends[1] = -1;
        measured = MeasurePath(FdPath(ends[0]));
    }
    ::close(ends[0]);
    if (ends[1] >= 0) {
        ::close(ends[1]);
    }
    return measured;
}

}  // namespace

int MeasureBytes(const std::uint8_t* data, std::size_t size)
{
    return MeasureAsFile(data, size) + int{MeasureAsStream(data, size)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MeasureBytes(data, size);
    return 0;
}
