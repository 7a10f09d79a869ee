// quorl_floor: what measuring a file costs at the least. Decodes each file
// through the audio file service and feeds libebur128 the way ExtAudioReader
// does (same client format, reads of the same size into one buffer, same meter
// modes and channel roles, the same 100 ms series the range is read from),
// without the oversampling converter and the peak scan, and prints the
// integrated loudness and loudness range.

#include "ChannelRoles.h"
#include "ExtAudioFile.h"
#include "LoudnessRange.h"
#include "SeriesRecorder.h"

#include <ebur128.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kReadFrames = 192000;
constexpr int kMeterModes = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I;

struct FileDispose {
    void operator()(ExtAudioFileRef file) const { ExtAudioFileDispose(file); }
};
struct MeterDestroy {
    void operator()(ebur128_state* meter) const { ebur128_destroy(&meter); }
};
using FilePtr = std::unique_ptr<ExtAudioFile, FileDispose>;
using MeterPtr = std::unique_ptr<ebur128_state, MeterDestroy>;

struct Loudness {
    double il;
    double lra;
};

FilePtr Open(const std::string& path)
{
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle,
                                                 false);
    ExtAudioFileRef file = nullptr;
    const AudioStatus err = ExtAudioFileOpenURL(url, &file);
    if (url) {
        CFRelease(url);
    }
    FilePtr opened(file);
    if (err) {
        opened.reset();
    }
    return opened;
}

// Sets the client format quorl reads in and returns it.
bool SetClientFormat(ExtAudioFileRef file, AudioStreamBasicDescription* client)
{
    AudioStreamBasicDescription format;
    std::uint32_t size = sizeof format;
    if (ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileDataFormat, &size, &format)) {
        return false;
    }
    const std::uint32_t channels = format.mChannelsPerFrame;
    *client = {format.mSampleRate, kAudioFormatLinearPCM,
               kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked,
               4 * channels, 1, 4 * channels, channels, 32, 0};
    return ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat, sizeof *client,
                                   client) == 0;
}

MeterPtr NewMeter(ExtAudioFileRef file, const AudioStreamBasicDescription& client)
{
    const std::uint32_t channels = client.mChannelsPerFrame;
    MeterPtr meter(ebur128_init(channels, static_cast<unsigned long>(client.mSampleRate),
                                kMeterModes));
    if (!meter || SetChannelRoles(file, channels, meter.get())) {
        return nullptr;
    }
    return meter;
}

// Reads the whole file into the meter through buffer, one read at a time.
bool Feed(ExtAudioFileRef file, const AudioStreamBasicDescription& client, ebur128_state* meter,
          SeriesRecorder* recorder, std::vector<float>& buffer)
{
    buffer.resize(std::size_t{kReadFrames} * client.mChannelsPerFrame);
    for (;;) {
        std::uint32_t frames = kReadFrames;
        AudioBufferList data{
            1, {{client.mChannelsPerFrame, frames * client.mBytesPerFrame, buffer.data()}}};
        if (ExtAudioFileRead(file, &frames, &data)) {
            return false;
        }
        if (frames == 0) {
            return true;
        }
        if (recorder->record(meter, buffer.data(), frames, client.mChannelsPerFrame)) {
            return false;
        }
    }
}

bool Measure(const std::string& path, std::vector<float>& buffer, Loudness* loudness)
{
    const FilePtr file = Open(path);
    AudioStreamBasicDescription client;
    if (!file || !SetClientFormat(file.get(), &client)) {
        return false;
    }
    const MeterPtr meter = NewMeter(file.get(), client);
    SeriesRecorder recorder(static_cast<unsigned long>(client.mSampleRate));
    LoudnessRange range;
    if (!meter || !Feed(file.get(), client, meter.get(), &recorder, buffer) ||
        ebur128_loudness_global(meter.get(), &loudness->il) != EBUR128_SUCCESS ||
        !MeasureRange(recorder.series(), &range)) {
        return false;
    }
    loudness->lra = range.width;
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    std::vector<float> buffer;  // one for every file, as large as the most channels need
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        Loudness loudness;
        if (Measure(argv[i], buffer, &loudness)) {
            std::printf("%s\t%.1f\t%.1f\n", argv[i], loudness.il, loudness.lra);
        } else {
            std::printf("%s\tnan\tnan\n", argv[i]);
            failed = 1;
        }
    }
    return failed;
}
