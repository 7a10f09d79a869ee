// quorl_floor: what measuring a file costs at the least. Decodes each file
// through the audio file service and feeds libebur128 the way ExtAudioReader
// does (same client format, reads of the same size into one buffer, same meter
// modes and channel roles, the same 100 ms series the range is read from),
// without the oversampling converter and the peak scan, and prints the
// integrated loudness and loudness range.

#include "engine/Handles.h"
#include "engine/LoudnessRange.h"
#include "engine/SeriesRecorder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kReadFrames = 192000;

struct Loudness {
    double il;
    double lra;
};

// Sets the client format quorl reads in and returns it.
bool SetClientFormat(ExtAudioFileRef file, AudioStreamBasicDescription* client)
{
    AudioStreamBasicDescription format;
    std::uint32_t size = sizeof format;
    if (ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileDataFormat, &size, &format)) {
        return false;
    }
    *client = InterleavedFloat32Format(format.mSampleRate, format.mChannelsPerFrame);
    return ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat, sizeof *client, client) == 0;
}

// Reads the whole file into the meter through buffer, one read at a time.
bool Feed(ExtAudioFileRef file, const AudioStreamBasicDescription& client, ebur128_state* meter,
          SeriesRecorder* recorder, std::vector<float>& buffer)
{
    buffer.resize(std::size_t{kReadFrames} * client.mChannelsPerFrame);
    for (;;) {
        std::uint32_t frames = kReadFrames;
        AudioBufferList data{1, {{client.mChannelsPerFrame, frames * client.mBytesPerFrame, buffer.data()}}};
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
    FilePtr file;
    AudioStreamBasicDescription client;
    if (OpenFile(path, &file) || !SetClientFormat(file.get(), &client)) {
        return false;
    }
    MeterPtr meter;
    SeriesRecorder recorder(static_cast<unsigned long>(client.mSampleRate));
    LoudnessRange range;
    if (CreateMeter(file.get(), client.mSampleRate, client.mChannelsPerFrame, false, &meter) ||
        !Feed(file.get(), client, meter.get(), &recorder, buffer) ||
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
