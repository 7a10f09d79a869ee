// Audio fixtures that tests write for themselves: WAV files of synthesized
// signals in a temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fixtures {

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

enum class SampleFormat { Int16, Int24, Float32 };

struct WavOptions {
    SampleFormat format = SampleFormat::Float32;
    // When non-zero, the file is WAVE_FORMAT_EXTENSIBLE with this speaker mask.
    std::uint32_t channelMask = 0;
};

// Writes interleaved samples (full scale is +-1.0) as a WAV file.
void WriteWav(const std::filesystem::path& path, int rate, int channels,
              const std::vector<float>& interleaved, WavOptions options = {});

// Streams a WAV file of 32-bit float frames into a FIFO made at path, from a
// thread of its own, while the test reads it: long fixtures at high rates
// need no room on disk. fill writes count interleaved frames starting at
// frame first.
class WavStream {
public:
    using Fill = std::function<void(std::uint64_t first, std::size_t count, float* interleaved)>;
    WavStream(const std::filesystem::path& fifo, int rate, int channels, std::uint64_t frames, Fill fill);
    ~WavStream();
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;

private:
    std::thread writer_;
};

// A sine of the given frequency, peak amplitude and starting phase (radians).
std::vector<float> Sine(double frequency, double amplitude, double seconds, int rate, double phase = 0.0);

// Fades samples in and out over fadeFrames at each end (raised cosine), so
// that a tone neither starts nor stops at once: an abrupt edge rings past the
// crests of any band-limited signal.
void FadeInOut(std::vector<float>& samples, std::size_t fadeFrames);

// Interleaves channels of equal length.
std::vector<float> Interleave(const std::vector<std::vector<float>>& channels);

// Amplitude for a level in dB relative to full scale.
double FromDb(double db);

// Runs a shell command and returns its exit status.
int RunShell(const std::string& command);

// Quotes a path for the shell.
std::string Quoted(const std::filesystem::path& path);

// The bytes of the file at path; empty where it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace fixtures
