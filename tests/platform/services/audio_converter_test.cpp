// The sample-rate converter's pull contract.

#include "services/AudioConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Serves frames of a source in pieces of at most maxPiece, and records what it
// was asked for.
struct Source {
    Source(std::vector<float> interleaved, std::uint32_t channelCount,
           std::size_t largestPiece = std::size_t{1} << 30)
        : frames(std::move(interleaved)), channels(channelCount), maxPiece(largestPiece)
    {
    }

    std::vector<float> frames;  // interleaved
    std::uint32_t channels;
    std::size_t maxPiece;
    std::size_t position = 0;
    std::vector<std::uint32_t> requests;
    AudioStatus failWith = 0;  // returned once position reaches failAt
    std::size_t failAt = 0;
    std::uint32_t claimedExtra = 0;   // frames claimed beyond those the bytes hold
    std::uint32_t suppliedExtra = 0;  // frames supplied, bytes and all, beyond those asked for

    static AudioStatus Proc(AudioConverterRef, std::uint32_t* ioPackets, AudioBufferList* ioData,
                            AudioStreamPacketDescription**, void* user)
    {
        auto& self = *static_cast<Source*>(user);
        self.requests.push_back(*ioPackets);
        if (self.failWith != 0 && self.position >= self.failAt) {
            return self.failWith;
        }
        const std::size_t total = self.frames.size() / self.channels;
        const std::size_t count = std::min({static_cast<std::size_t>(*ioPackets) + self.suppliedExtra,
                                            self.maxPiece, total - self.position});
        ioData->mBuffers[0].mData = self.frames.data() + self.position * self.channels;
        ioData->mBuffers[0].mDataByteSize = static_cast<std::uint32_t>(count * 4 * self.channels);
        *ioPackets = static_cast<std::uint32_t>(count + self.claimedExtra);
        self.position += count;
        return 0;
    }
};

struct Converter {
    AudioConverterRef ref = nullptr;
    Converter(const AudioStreamBasicDescription& in, const AudioStreamBasicDescription& out)
    {
        EXPECT_EQ(AudioConverterNew(&in, &out, &ref), 0);
    }
    ~Converter() { AudioConverterDispose(ref); }
};

// Fills until the converter has nothing left and returns all of its output.
std::vector<float> Drain(AudioConverterRef converter, Source& source, std::uint32_t fillFrames,
                         AudioStatus* status)
{
    std::vector<float> output;
    std::vector<float> buffer(std::size_t{fillFrames} * source.channels);
    AudioBufferList list{1,
                         {{source.channels, static_cast<std::uint32_t>(buffer.size() * 4), buffer.data()}}};
    std::uint32_t produced;
    do {
        produced = fillFrames;
        list.mBuffers[0].mDataByteSize = static_cast<std::uint32_t>(buffer.size() * 4);
        *status =
            AudioConverterFillComplexBuffer(converter, Source::Proc, &source, &produced, &list, nullptr);
        output.insert(output.end(), buffer.begin(), buffer.begin() + std::size_t{produced} * source.channels);
    } while (produced > 0 && *status == 0);
    return output;
}

std::vector<float> Tone(double cyclesPerSample, std::size_t frames, std::uint32_t channels)
{
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(
            0.5 * std::sin(2.0 * std::numbers::pi * cyclesPerSample * static_cast<double>(i / channels)));
    }
    return samples;
}

class FactorTest : public ::testing::TestWithParam<std::uint32_t> {};

// Every frame put in comes out factor times over once the input has ended,
// whether the source supplies all that is asked or less.
TEST_P(FactorTest, OutputIsTheWholeInputOversampled)
{
    const std::uint32_t factor = GetParam();
    constexpr double kRate = 44100.0;
    for (const std::size_t maxPiece : {std::size_t{1} << 30, std::size_t{777}}) {
        Source source{Tone(1000.0 / kRate, 100003, 2), 2, maxPiece};
        Converter converter(InterleavedFloat32Format(kRate, 2), InterleavedFloat32Format(factor * kRate, 2));
        AudioStatus status = -1;
        const std::vector<float> out = Drain(converter.ref, source, factor * 192000, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out.size(), source.frames.size() * factor) << "pieces of " << maxPiece;
        const float peak = std::abs(*std::max_element(
            out.begin(), out.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
        EXPECT_NEAR(peak, 0.5f, 0.005f);
    }
}

// A fill asked for more frames than its buffer's byte size holds fills what
// the bytes hold, and says so in both.
TEST_P(FactorTest, FillIsBoundByTheBytesOfItsBuffer)
{
    const std::uint32_t factor = GetParam();
    Source source{Tone(0.01, 1000, 1), 1};
    Converter converter(InterleavedFloat32Format(48000, 1), InterleavedFloat32Format(factor * 48000.0, 1));
    constexpr float kUntouched = 7.0f;
    std::vector<float> buffer(1000, kUntouched);
    AudioBufferList list{1, {{1, 100 * 4, buffer.data()}}};
    std::uint32_t produced = 1000;
    ASSERT_EQ(
        AudioConverterFillComplexBuffer(converter.ref, Source::Proc, &source, &produced, &list, nullptr), 0);
    EXPECT_EQ(produced, 100u);
    EXPECT_EQ(list.mBuffers[0].mDataByteSize, 400u);
    EXPECT_EQ(std::count(buffer.begin() + 100, buffer.end(), kUntouched), 900);
}

INSTANTIATE_TEST_SUITE_P(Factors, FactorTest, ::testing::Values(1u, 2u, 4u));

class OversamplingTest : public ::testing::TestWithParam<std::uint32_t> {};

// The oversampled output is the band-limited waveform itself: the input
// frames pass through unchanged, and the frames between them follow the sine
// up to 0.9 of the input's Nyquist frequency.
TEST_P(OversamplingTest, OutputFollowsTheWaveform)
{
    const std::uint32_t factor = GetParam();
    constexpr double kRate = 44100.0;
    for (const double frequency : {997.0, 10000.0, 19900.0}) {
        const std::size_t frames = 44100;
        Source source{Tone(frequency / kRate, frames, 2), 2};
        Converter converter(InterleavedFloat32Format(kRate, 2), InterleavedFloat32Format(factor * kRate, 2));
        AudioStatus status = -1;
        const std::vector<float> out = Drain(converter.ref, source, factor * 192000, &status);
        ASSERT_EQ(out.size(), source.frames.size() * factor);
        double worst = 0.0;
        for (std::size_t i = 4410 * factor; i < (frames - 4410) * factor; ++i) {
            const double t = static_cast<double>(i) / factor;
            const double expected = 0.5 * std::sin(2.0 * std::numbers::pi * frequency / kRate * t);
            worst = std::max(worst, std::abs(out[2 * i] - expected));
            if (i % factor == 0) {
                ASSERT_EQ(out[2 * i], source.frames[2 * (i / factor)]) << "input frame " << i / factor;
            }
        }
        EXPECT_LT(worst, 5e-4) << frequency << " Hz";
    }
}

// What the README promises of the half-band stages: up to 0.907 of the
// input's Nyquist frequency (20 kHz at 44.1 kHz) the first stage is flat
// within 0.0025 dB and the short second one within 0.001 dB more, and
// everything else that comes out (the images) is 70 dB down. The tones and
// the window of 0.1 s are such that every component falls on a bin of the
// window, so that each is measured on its own.
TEST_P(OversamplingTest, PassbandIsFlatAndImagesAreDown)
{
    const std::uint32_t factor = GetParam();
    constexpr double kRate = 44100.0;
    constexpr std::size_t kWindow = 4410;  // input frames, 10 Hz a bin
    for (const double frequency : {1000.0, 10000.0, 15000.0, 18000.0, 20000.0}) {
        Source source{Tone(frequency / kRate, 4 * kWindow, 1), 1};
        Converter converter(InterleavedFloat32Format(kRate, 1), InterleavedFloat32Format(factor * kRate, 1));
        AudioStatus status = -1;
        const std::vector<float> out = Drain(converter.ref, source, factor * 192000, &status);
        ASSERT_EQ(out.size(), source.frames.size() * factor);
        // The steady middle of the output, factor times the window's frames.
        const std::size_t first = kWindow * factor;
        const std::size_t count = kWindow * factor;
        double re = 0.0;
        double im = 0.0;
        double energy = 0.0;
        for (std::size_t n = 0; n < count; ++n) {
            const double x = out[first + n];
            const double phase =
                2.0 * std::numbers::pi * frequency / (factor * kRate) * static_cast<double>(n);
            re += x * std::cos(phase);
            im += x * std::sin(phase);
            energy += x * x;
        }
        const double toneEnergy = 2.0 * (re * re + im * im) / static_cast<double>(count);
        const double gainDb =
            20.0 * std::log10(std::sqrt(2.0 * toneEnergy / static_cast<double>(count)) / 0.5);
        const double restDb = 10.0 * std::log10((energy - toneEnergy) / toneEnergy);
        EXPECT_LE(std::abs(gainDb), factor == 2 ? 0.0025 : 0.0035) << frequency << " Hz";
        EXPECT_LE(restDb, -70.0) << frequency << " Hz";
    }
}

// However little room each fill offers, the same frames come out.
TEST_P(OversamplingTest, AnyRoomGivesTheSameOutput)
{
    const std::uint32_t factor = GetParam();
    const auto format = InterleavedFloat32Format(48000, 1);
    const auto oversampled = InterleavedFloat32Format(factor * 48000.0, 1);
    Source whole{Tone(0.013, 3000, 1), 1};
    Converter a(format, oversampled);
    AudioStatus status = -1;
    const std::vector<float> expected = Drain(a.ref, whole, factor * 192000, &status);
    for (const std::uint32_t room : {1u, 3u}) {
        SCOPED_TRACE(room);
        Source piecemeal{Tone(0.013, 3000, 1), 1};
        Converter b(format, oversampled);
        EXPECT_EQ(Drain(b.ref, piecemeal, room, &status), expected);
    }
}

// A click comes out the same wherever it falls: the oversampled frames
// around one on the first, second or last input frame are, bit for bit,
// those around one mid-file, as far as the output reaches on either side,
// and silence beyond the two stages' reach. So at either end of a file the
// stages read silence beyond the input, and the second of two reads the
// first's ringing there, as anywhere else.
TEST_P(OversamplingTest, ClickComesOutTheSameAtEitherEnd)
{
    const std::uint32_t factor = GetParam();
    constexpr std::size_t kFrames = 1000;
    constexpr float kClick = 0.9f;
    // Output frames on either side of a click beyond which it is silence:
    // more than the two stages' taps reach.
    const auto reach = static_cast<std::ptrdiff_t>(factor * 64);
    // The right channel of the output of stereo frames, the left silent,
    // from reach before the click to reach after it; NaN beyond the output.
    const auto around = [&](std::size_t click) {
        std::vector<float> frames(2 * kFrames, 0.0f);
        frames[2 * click + 1] = kClick;
        Source source{frames, 2};
        Converter converter(InterleavedFloat32Format(48000, 2),
                            InterleavedFloat32Format(factor * 48000.0, 2));
        AudioStatus status = -1;
        const std::vector<float> out = Drain(converter.ref, source, factor * 192000, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out.size(), frames.size() * factor);
        std::vector<float> window(static_cast<std::size_t>(2 * reach + 1), std::nanf(""));
        for (std::size_t n = 0; n < out.size() / 2; ++n) {
            EXPECT_EQ(out[2 * n], 0.0f) << "left channel, frame " << n;
            const std::ptrdiff_t offset =
                static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(click * factor);
            if (std::abs(offset) <= reach) {
                window[static_cast<std::size_t>(offset + reach)] = out[2 * n + 1];
            } else {
                EXPECT_EQ(out[2 * n + 1], 0.0f) << "frame " << n << ", beyond the reach of " << click;
            }
        }
        return window;
    };
    const std::vector<float> mid = around(kFrames / 2);
    ASSERT_EQ(*std::max_element(mid.begin(), mid.end()), kClick);
    for (const std::size_t click : {std::size_t{0}, std::size_t{1}, kFrames - 1}) {
        SCOPED_TRACE(testing::Message() << "click on frame " << click);
        const std::vector<float> window = around(click);
        for (std::size_t i = 0; i < window.size(); ++i) {
            if (!std::isnan(window[i])) {
                EXPECT_EQ(window[i], mid[i]) << "offset " << static_cast<std::ptrdiff_t>(i) - reach;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, OversamplingTest, ::testing::Values(2u, 4u));

TEST(AudioConverterTest, EqualRatesPassTheSamplesThrough)
{
    Source source{Tone(0.01, 5000, 1), 1};
    Converter converter(InterleavedFloat32Format(192000, 1), InterleavedFloat32Format(192000, 1));
    AudioStatus status = -1;
    EXPECT_EQ(Drain(converter.ref, source, 4096, &status), source.frames);
}

TEST(AudioConverterTest, AsksForInputInLargePieces)
{
    Source source{Tone(0.01, 1000000, 1), 1};
    Converter converter(InterleavedFloat32Format(48000, 1), InterleavedFloat32Format(192000, 1));
    AudioStatus status = -1;
    Drain(converter.ref, source, 4 * 192000, &status);
    ASSERT_FALSE(source.requests.empty());
    EXPECT_GE(*std::max_element(source.requests.begin(), source.requests.end()), 192000u);
    EXPECT_LE(source.requests.size(), 20u);
}

TEST(AudioConverterTest, InputFailureEndsTheFillWithItsStatus)
{
    Source source{Tone(0.01, 500000, 1), 1, 50000};
    source.failWith = -5;
    source.failAt = 200000;
    Converter converter(InterleavedFloat32Format(48000, 1), InterleavedFloat32Format(96000, 1));
    AudioStatus status = 0;
    Drain(converter.ref, source, 2 * 192000, &status);
    EXPECT_EQ(status, -5);
}

// An input procedure that reports more frames than its bytes hold, or
// supplies more than were asked for, makes the fill report
// kAudioConverterErr_InvalidInputSize. The frames that were asked for and are
// held are converted all the same, and nothing is written past the room.
TEST(AudioConverterTest, InputSizeThatDoesNotMatchIsReported)
{
    struct Case {
        std::uint32_t claimedExtra;
        std::uint32_t suppliedExtra;
    };
    constexpr std::uint32_t kRoom = 400;
    constexpr float kUntouched = 7.0f;
    for (const Case c : {Case{3, 0}, Case{0, 3}}) {
        for (const double outRate : {48000.0, 192000.0}) {
            SCOPED_TRACE(testing::Message()
                         << c.claimedExtra << " claimed, " << c.suppliedExtra << " supplied, to " << outRate);
            Source source{Tone(0.01, 1000, 1), 1};
            source.claimedExtra = c.claimedExtra;
            source.suppliedExtra = c.suppliedExtra;
            Converter converter(InterleavedFloat32Format(48000, 1), InterleavedFloat32Format(outRate, 1));
            std::vector<float> buffer(kRoom + 16, kUntouched);
            AudioBufferList list{1, {{1, kRoom * 4, buffer.data()}}};
            std::uint32_t produced = kRoom;
            EXPECT_EQ(AudioConverterFillComplexBuffer(converter.ref, Source::Proc, &source, &produced, &list,
                                                      nullptr),
                      kAudioConverterErr_InvalidInputSize);
            EXPECT_GT(produced, 0u);
            EXPECT_LE(produced, kRoom);
            EXPECT_EQ(std::count(buffer.begin() + kRoom, buffer.end(), kUntouched), 16);
            if (outRate == 48000.0) {
                EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + produced, source.frames.begin()));
            }
        }
    }
}

TEST(AudioConverterTest, PropertiesDescribeTheInput)
{
    const auto in = InterleavedFloat32Format(44100, 6);
    Converter converter(in, InterleavedFloat32Format(176400, 6));
    std::uint32_t bytes = 4 * 192000 * 24;
    std::uint32_t size = sizeof bytes;
    ASSERT_EQ(AudioConverterGetProperty(converter.ref, kAudioConverterPropertyCalculateInputBufferSize, &size,
                                        &bytes),
              0);
    EXPECT_EQ(bytes, 192000u * 24);

    AudioStreamBasicDescription current{};
    size = sizeof current;
    ASSERT_EQ(AudioConverterGetProperty(converter.ref, kAudioConverterCurrentInputStreamDescription, &size,
                                        &current),
              0);
    EXPECT_EQ(current.mSampleRate, in.mSampleRate);
    EXPECT_EQ(current.mChannelsPerFrame, 6u);
    EXPECT_EQ(current.mBytesPerFrame, 24u);

    size = 3;
    EXPECT_EQ(AudioConverterGetProperty(converter.ref, kAudioConverterCurrentInputStreamDescription, &size,
                                        &current),
              kAudioErr_BadPropertySize);
}

// Interleaved float to interleaved float with the same channels, oversampled
// by 1, 2 or 4: nothing else.
TEST(AudioConverterTest, RefusesWhatItDoesNotConvert)
{
    const auto good = InterleavedFloat32Format(48000, 2);
    auto integer = good;
    integer.mFormatFlags = kAudioFormatFlagIsPacked;
    auto planar = good;
    planar.mBytesPerFrame = planar.mBytesPerPacket = 4;
    const auto otherChannels = InterleavedFloat32Format(192000, 1);
    const auto resampled = InterleavedFloat32Format(44100, 2);
    const auto byThree = InterleavedFloat32Format(144000, 2);
    const auto byEight = InterleavedFloat32Format(384000, 2);
    const auto byHalf = InterleavedFloat32Format(24000, 2);
    for (const auto& out : {integer, planar, otherChannels, resampled, byThree, byEight, byHalf}) {
        SCOPED_TRACE(out.mSampleRate);
        AudioConverterRef converter = nullptr;
        EXPECT_EQ(AudioConverterNew(&good, &out, &converter), kAudioErr_FormatNotSupported);
        EXPECT_EQ(converter, nullptr);
    }
}

}  // namespace
