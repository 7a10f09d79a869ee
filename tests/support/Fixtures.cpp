#include "Fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fixtures {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorl-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

void Put16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::int32_t Quantized(float sample, int bits)
{
    const double scale = std::ldexp(1.0, bits - 1);
    const double value = std::nearbyint(static_cast<double>(sample) * scale);
    return static_cast<std::int32_t>(std::clamp(value, -scale, scale - 1.0));
}

}  // namespace

void WriteWav(const std::filesystem::path& path, int rate, int channels,
              const std::vector<float>& interleaved, WavOptions options)
{
    const int bits = options.format == SampleFormat::Int16 ? 16 : options.format == SampleFormat::Int24 ? 24 : 32;
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
    std::string data;
    data.reserve(interleaved.size() * static_cast<std::size_t>(bits / 8));
    for (const float sample : interleaved) {
        if (options.format == SampleFormat::Float32) {
            std::uint32_t word;
            std::memcpy(&word, &sample, sizeof word);
            Put32(data, word);
        } else {
            const auto value = static_cast<std::uint32_t>(Quantized(sample, bits));
            for (int byte = 0; byte < bits / 8; ++byte) {
                data.push_back(static_cast<char>((value >> (8 * byte)) & 0xFF));
            }
        }
    }
    const bool extensible = options.channelMask != 0;
    const std::uint16_t tag = options.format == SampleFormat::Float32 ? 3 : 1;
    std::string fmt;
    Put16(fmt, extensible ? 0xFFFE : tag);
    Put16(fmt, static_cast<std::uint32_t>(channels));
    Put32(fmt, static_cast<std::uint32_t>(rate));
    Put32(fmt, static_cast<std::uint32_t>(rate) * blockAlign);
    Put16(fmt, blockAlign);
    Put16(fmt, static_cast<std::uint32_t>(bits));
    if (extensible) {
        Put16(fmt, 22);
        Put16(fmt, static_cast<std::uint32_t>(bits));
        Put32(fmt, options.channelMask);
        // The subformat GUID: the format tag, then the fixed tail.
        static const unsigned char kGuidTail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                  0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        Put16(fmt, tag);
        fmt.append(reinterpret_cast<const char*>(kGuidTail), sizeof kGuidTail);
    }
    std::string file = "RIFF";
    Put32(file, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size()));
    file += "WAVEfmt ";
    Put32(file, static_cast<std::uint32_t>(fmt.size()));
    file += fmt;
    file += "data";
    Put32(file, static_cast<std::uint32_t>(data.size()));
    file += data;
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
}

std::vector<float> Sine(double frequency, double amplitude, double seconds, int rate, double phase)
{
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate + phase));
    }
    return samples;
}

std::vector<float> Interleave(const std::vector<std::vector<float>>& channels)
{
    const std::size_t frames = channels.front().size();
    std::vector<float> out(frames * channels.size());
    for (std::size_t c = 0; c < channels.size(); ++c) {
        for (std::size_t i = 0; i < frames; ++i) {
            out[i * channels.size() + c] = channels[c][i];
        }
    }
    return out;
}

double FromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

int RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::filesystem::path& path)
{
    std::string quoted = "'";
    for (const char c : path.string()) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace fixtures
