// The handles a measurement acquires, each owned by a holder that releases it
// on every path, and the calls that acquire the file and the meter as the
// engine does.
#pragma once

#include "base/AudioStatus.h"
#include "services/AudioConverter.h"
#include "services/ExtAudioFile.h"
#include "services/FileURL.h"

#include <ebur128.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

// The meter gives the integrated loudness, and the loudness of each 100 ms
// window for the series the range is read from. Its own range, from one
// 3 s block a second, is not read: without that mode (LRA) it neither
// measures those blocks, three more passes over the samples, nor keeps them.
// The short-term mode stays for the 3 s of samples it has the meter keep:
// with the 400 ms the momentary mode alone keeps, libebur128 writes past
// them at 16 and 17 Hz.
inline constexpr int kMeterModes = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I;

struct FileDispose {
    void operator()(ExtAudioFileRef file) const { ExtAudioFileDispose(file); }
};
struct ConverterDispose {
    void operator()(AudioConverterRef converter) const { AudioConverterDispose(converter); }
};
struct MeterDestroy {
    void operator()(ebur128_state* meter) const { ebur128_destroy(&meter); }
};
struct BufferFree {
    void operator()(void* buffer) const { std::free(buffer); }
};

using FilePtr = std::unique_ptr<ExtAudioFile, FileDispose>;
using ConverterPtr = std::unique_ptr<AudioConverter, ConverterDispose>;
using MeterPtr = std::unique_ptr<ebur128_state, MeterDestroy>;
using BufferPtr = std::unique_ptr<void, BufferFree>;

// Makes a file URL from path, gives it to call and releases it after: call's
// status, or kAudioErr_OutOfMemory where the URL cannot be made.
template <typename Call>
AudioStatus WithFileURL(const std::string& path, Call call)
{
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
    if (!url) {
        return kAudioErr_OutOfMemory;
    }
    const AudioStatus err = call(url);
    CFRelease(url);
    return err;
}

// Makes a file URL from path and opens the file; the URL is released once the
// open has been tried. Returns the open's status, or kAudioErr_OutOfMemory
// where the URL cannot be made.
AudioStatus OpenFile(const std::string& path, FilePtr* file);
// The same for the channels and the part of the file that selection names
// (OpenAudioFileSelection).
AudioStatus OpenSelection(const std::string& path, const AudioSelection& selection, FilePtr* file);

// Creates the meter for the file's channels at its rate (truncated to whole
// hertz) and sets each channel's role (ChannelRoles.h; with dualMono, a
// single channel counts as two). Returns 0, kEngineErr_MeterOrMemory when
// the meter cannot be made, or the status of setting the roles.
AudioStatus CreateMeter(ExtAudioFileRef file, double rate, std::uint32_t channels, bool dualMono,
                        MeterPtr* meter);
