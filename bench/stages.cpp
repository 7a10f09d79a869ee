// quorl_stages: the half-band stages alone, x4 as quorl runs them, with each
// vector set this processor runs, timed in alternation. For each layout it
// oversamples the same seconds of noise twice per set: into a small output
// buffer, which stays in the cache (the stages' own cost), and into one as
// large as quorl's (192000 frames of input per fill), which shows what
// storing the frames beyond the cache adds. It prints the median time per
// input frame with its range, and each set's speed over the portable set:
// the median, with its range, of the portable set's time over the set's in
// each round.
//
//   quorl_stages [--seconds N] [--repeat N]

#include "dsp/Oversampler.h"
#include "dsp/VectorKernels.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Layout {
    const char* name;
    unsigned rate;
    unsigned channels;
};

constexpr Layout kLayouts[] = {{"44.1k stereo", 44100, 2}, {"48k 5.1", 48000, 6}};

// Input frames written at a time, as the decoder hands them over, and input
// frames per fill of quorl's output buffer.
constexpr std::size_t kPieceFrames = 4096;
constexpr std::size_t kFillFrames = 192000;
constexpr unsigned kFactor = 4;
// Output frames of the small buffer.
constexpr std::size_t kSmallFrames = 4096;

struct Named {
    VectorSet set;
    const char* name;
};
constexpr Named kNamed[] = {
    {VectorSet::Portable, "portable"}, {VectorSet::Avx2, "avx2"}, {VectorSet::Avx512, "avx512"}};

// Oversamples input (frames of channels samples) into out, as many frames at a
// time as it holds, and returns the seconds it took.
double Pass(const VectorKernels& kernels, const std::vector<float>& input, unsigned channels,
            std::vector<float>& out)
{
    const std::size_t frames = input.size() / channels;
    const std::size_t room = out.size() / channels;
    const auto start = std::chrono::steady_clock::now();
    Oversampler oversampler(kFactor, channels, kernels);
    std::size_t written = 0;
    bool ended = false;
    for (;;) {
        if (oversampler.read(out.data(), room) > 0) {
            continue;
        }
        if (written < frames) {
            const std::size_t piece = std::min(kPieceFrames, frames - written);
            oversampler.write(input.data() + written * channels, piece);
            written += piece;
        } else if (!ended) {
            oversampler.end();
            ended = true;
        } else {
            break;
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool Parse(int argc, char* argv[], unsigned* seconds, unsigned* repeat)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (value < 1 || value > 3600) {
            return false;
        }
        if (name == "--seconds") {
            *seconds = static_cast<unsigned>(value);
        } else if (name == "--repeat") {
            *repeat = static_cast<unsigned>(value);
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    unsigned seconds = 60;
    unsigned repeat = 7;
    if (!Parse(argc, argv, &seconds, &repeat)) {
        std::fputs("usage: quorl_stages [--seconds N] [--repeat N]\n", stderr);
        return 2;
    }
    std::vector<Named> sets;
    for (const Named& named : kNamed) {
        if (CanRun(named.set)) {
            sets.push_back(named);
        }
    }
    std::printf(
        "x%u, %u s of noise per pass, median of %u passes and range, sets alternating;\n"
        "speed: the portable set's time over the set's, the median of the rounds and range\n",
        kFactor, seconds, repeat);
    std::printf("%-13s %-9s %-8s %10s %17s %6s %9s\n", "layout", "buffer", "set", "ns/frame", "range",
                "speed", "range");
    for (const Layout& layout : kLayouts) {
        std::mt19937 random(layout.channels);
        std::uniform_real_distribution<float> level(-0.5f, 0.5f);
        std::vector<float> input(std::size_t{seconds} * layout.rate * layout.channels);
        for (float& s : input) {
            s = level(random);
        }
        const double frames = static_cast<double>(input.size() / layout.channels);
        struct Buffer {
            const char* name;
            std::size_t frames;
        };
        for (const Buffer buffer :
             {Buffer{"small", kSmallFrames}, Buffer{"quorl's", kFactor * kFillFrames}}) {
            std::vector<float> out(buffer.frames * layout.channels);
            std::vector<std::vector<double>> times(sets.size());
            for (unsigned r = 0; r < repeat; ++r) {
                for (std::size_t s = 0; s < sets.size(); ++s) {
                    times[s].push_back(Pass(KernelsFor(sets[s].set), input, layout.channels, out) / frames *
                                       1e9);
                }
            }
            for (std::size_t s = 0; s < sets.size(); ++s) {
                const auto [low, high] = std::minmax_element(times[s].begin(), times[s].end());
                // The portable set's time over this set's in each round, the
                // two run one after the other.
                std::vector<double> speed(repeat);
                for (unsigned r = 0; r < repeat; ++r) {
                    speed[r] = times[0][r] / times[s][r];
                }
                const auto [slow, fast] = std::minmax_element(speed.begin(), speed.end());
                std::printf("%-13s %-9s %-8s %10.2f %8.2f-%-8.2f %6.2f %5.2f-%.2f\n", layout.name,
                            buffer.name, sets[s].name, Median(times[s]), *low, *high, Median(speed), *slow,
                            *fast);
            }
        }
    }
    return 0;
}
