// The handles a measurement acquires, each owned by a holder that releases it
// on every path, and the calls that acquire the file and the meter as the
// engine does.
#pragma once

#include "AudioConverter.h"
#include "ExtAudioFile.h"

#include <ebur128.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

// Momentary, short-term, integrated and range: no histogram, no peaks.
inline constexpr int kMeterModes = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA;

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

// Makes a file URL from path and opens the file; the URL is released once the
// open has been tried. Returns the open's status.
AudioStatus OpenFile(const std::string& path, FilePtr* file);

// Creates the meter for the file's channels at its rate (truncated to whole
// hertz) and sets each channel's role (ChannelRoles.h). Returns 0,
// kExtAudioErr_MeterOrMemory when the meter cannot be made, or the status of
// setting the roles.
AudioStatus CreateMeter(ExtAudioFileRef file, double rate, std::uint32_t channels, MeterPtr* meter);
