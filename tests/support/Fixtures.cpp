#include "support/Fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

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

int BitsOf(SampleFormat format)
{
    return format == SampleFormat::Int16 ? 16 : format == SampleFormat::Int24 ? 24 : 32;
}

std::string WavHeader(int rate, int channels, WavOptions options, std::uint64_t frames)
{
    const int bits = BitsOf(options.format);
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
    const auto dataBytes = static_cast<std::uint32_t>(frames * blockAlign);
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
        static const unsigned char kGuidTail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        Put16(fmt, tag);
        fmt.append(reinterpret_cast<const char*>(kGuidTail), sizeof kGuidTail);
    }
    std::string header = "RIFF";
    Put32(header, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + dataBytes));
    header += "WAVEfmt ";
    Put32(header, static_cast<std::uint32_t>(fmt.size()));
    header += fmt;
    header += "data";
    Put32(header, dataBytes);
    return header;
}

void AppendSamples(std::string& out, const float* samples, std::size_t count, SampleFormat format)
{
    const int bits = BitsOf(format);
    for (std::size_t i = 0; i < count; ++i) {
        if (format == SampleFormat::Float32) {
            std::uint32_t word;
            std::memcpy(&word, &samples[i], sizeof word);
            Put32(out, word);
        } else {
            const auto value = static_cast<std::uint32_t>(Quantized(samples[i], bits));
            for (int byte = 0; byte < bits / 8; ++byte) {
                out.push_back(static_cast<char>((value >> (8 * byte)) & 0xFF));
            }
        }
    }
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

void WriteWav(const std::filesystem::path& path, int rate, int channels,
              const std::vector<float>& interleaved, WavOptions options)
{
    const std::uint64_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    std::string file = WavHeader(rate, channels, options, frames);
    AppendSamples(file, interleaved.data(), interleaved.size(), options.format);
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
}

WavStream::WavStream(const std::filesystem::path& fifo, int rate, int channels, std::uint64_t frames,
                     Fill fill)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
    writer_ = std::thread([=, fill = std::move(fill)] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) {
            return;
        }
        constexpr std::size_t kChunk = 1 << 16;
        std::vector<float> samples(kChunk * static_cast<std::size_t>(channels));
        std::string bytes = WavHeader(rate, channels, {}, frames);
        bool open = WriteAll(fd, bytes);
        for (std::uint64_t first = 0; open && first < frames; first += kChunk) {
            const std::size_t count =
                static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, frames - first));
            fill(first, count, samples.data());
            bytes.clear();
            AppendSamples(bytes, samples.data(), count * static_cast<std::size_t>(channels),
                          SampleFormat::Float32);
            open = WriteAll(fd, bytes);
        }
        ::close(fd);
    });
}

WavStream::~WavStream()
{
    writer_.join();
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

void FadeInOut(std::vector<float>& samples, std::size_t fadeFrames)
{
    for (std::size_t i = 0; i < fadeFrames && i < samples.size() / 2; ++i) {
        const auto gain = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) /
                                                                  static_cast<double>(fadeFrames)));
        samples[i] *= gain;
        samples[samples.size() - 1 - i] *= gain;
    }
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

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace fixtures
