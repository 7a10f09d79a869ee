#include "dsp/Oversampler.h"

#include "dsp/VectorKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

namespace {

// Kaiser-windowed half-sample sinc: the weights of the input frames on
// either side of an odd output, nearest first, normalised so that a constant
// passes at unit gain. taps pairs, window parameter beta.
std::vector<float> HalfbandCoefficients(std::size_t taps, double beta)
{
    // std::cyl_bessel_i calls lgamma, which writes the process-wide signgam:
    // stages made on several threads at once take turns.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::vector<double> weights(taps);
    double sum = 0.0;
    for (std::size_t k = 0; k < taps; ++k) {
        const double t = static_cast<double>(k) + 0.5;
        const double position = (2.0 * static_cast<double>(k) + 1.0) / (2.0 * static_cast<double>(taps));
        const double window = std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - position * position)) /
                              std::cyl_bessel_i(0.0, beta);
        weights[k] = std::sin(std::numbers::pi * t) / (std::numbers::pi * t) * window;
        sum += 2.0 * weights[k];
    }
    std::vector<float> coefficients(taps);
    for (std::size_t k = 0; k < taps; ++k) {
        coefficients[k] = static_cast<float>(weights[k] / sum);
    }
    return coefficients;
}

// Within 0.0025 dB to 0.907 of Nyquist, images down by 70 dB.
constexpr std::size_t kSharpTaps = 24;
constexpr double kSharpBeta = 7.0;
// For the second of two stages: within 0.001 dB to 20 kHz at 2 x 44.1 kHz,
// images of everything the first stage passes down by 74 dB.
constexpr std::size_t kShortTaps = 6;
constexpr double kShortBeta = 7.0;
static_assert(kSharpTaps <= kMaxHalfbandTaps && kShortTaps <= kMaxHalfbandTaps);

// The frames of silence on either side of the input that the first of two
// stages interpolates after too. Its output there, the waveform's ringing
// beside the input's first and last frames, is what the second stage reads
// on either side of its own: at least its taps - 1 frames before the first,
// exactly its taps after the last. Taken as silence instead, that ringing
// would be missing from the sums near the ends, and a click on the first
// frame would read 0.04 dB higher than anywhere else.
constexpr std::size_t kCascadeMargin = kShortTaps / 2;
static_assert(2 * kCascadeMargin == kShortTaps);

// Odd outputs computed per pass: small enough to stay in the first-level cache.
constexpr std::size_t kBlockFrames = 256;
// Input frames moved into a stage at a time: one block, so that the second
// stage reads what the first has just written while the first-level cache
// still holds it (eight blocks, 98 KB in 5.1, missed it three times as often,
// and left more frames to move up in the stages' buffers).
constexpr std::size_t kFeedFrames = kBlockFrames;

}  // namespace

const std::vector<float>& SharpStageWeights()
{
    static const std::vector<float> weights = HalfbandCoefficients(kSharpTaps, kSharpBeta);
    return weights;
}

const std::vector<float>& ShortStageWeights()
{
    static const std::vector<float> weights = HalfbandCoefficients(kShortTaps, kShortBeta);
    return weights;
}

// One 2x stage. Its buffer holds the frames still needed: taps - 1 frames of
// history before the next frame to interpolate after, and the input after
// it. Before the first frame and after the last is silence, and the stage
// interpolates after margin frames of it on either side too, putting out
// 2 * margin frames more at each end. Its input may bring context frames of
// its own on either side (a margin that the stage before put out): they are
// read as history and as the frames after the last, not interpolated after.
class HalfbandStage {
public:
    HalfbandStage(const std::vector<float>& coefficients, unsigned channels, const VectorKernels& kernels,
                  std::size_t margin, std::size_t context)
        : kernels_(kernels),
          coefficients_(coefficients),
          channels_(channels),
          margin_(margin),
          context_(context),
          capacity_(coefficients.size() + margin + kBlockFrames),
          buffer_(std::make_unique<float[]>(capacity_ * channels)),
          next_(std::max(coefficients.size() - 1, context)),
          end_(next_ - context + margin),
          scratch_(
              std::make_unique<float[]>(HalfbandScratchFloats(kBlockFrames, channels, coefficients.size())))
    {
        std::fill_n(buffer_.get(), end_ * channels_, 0.0f);
    }

    // Room for count frames after the input so far, made by moving out the
    // frames no longer needed or by growing the buffer. The frames written
    // there count as input only once commit(count) adds them.
    float* space(std::size_t count)
    {
        if (end_ + count > capacity_) {
            // The frames before the next one's history, those that have come:
            // until the context before the first frame is in, next_ lies
            // beyond the end.
            const std::size_t keep = std::min(next_ - (taps() - 1), end_);
            const std::size_t live = end_ - keep;
            if (live + count > capacity_) {
                const std::size_t capacity = std::max(2 * capacity_, live + count);
                auto grown = std::make_unique<float[]>(capacity * channels_);
                std::memcpy(grown.get(), buffer_.get() + keep * channels_, live * channels_ * sizeof(float));
                buffer_ = std::move(grown);
                capacity_ = capacity;
            } else {
                std::memmove(buffer_.get(), buffer_.get() + keep * channels_,
                             live * channels_ * sizeof(float));
            }
            next_ -= keep;
            end_ = live;
        }
        return buffer_.get() + end_ * channels_;
    }

    // Adds the count frames written at space() to the input.
    void commit(std::size_t count) { end_ += count; }

    // No input follows: the frames after the last are silence, so the last
    // frames, and the margin after them, become ready.
    void end()
    {
        const std::size_t silence = taps() + margin_ - context_;
        std::fill_n(space(silence), silence * channels_, 0.0f);
        commit(silence);
        ended_ = true;
    }

    bool ended() const { return ended_; }

    // Input frames whose odd output can be computed: those with taps frames
    // after them.
    std::size_t ready() const { return end_ > next_ + taps() ? end_ - next_ - taps() : 0; }

    // Puts out the two frames of each of up to maxFrames / 2 ready inputs.
    std::size_t read(float* out, std::size_t maxFrames)
    {
        const std::size_t inputs = std::min(ready(), maxFrames / 2);
        for (std::size_t done = 0; done < inputs;) {
            const std::size_t block = std::min(kBlockFrames, inputs - done);
            const float* x = buffer_.get() + (next_ + done) * channels_;
            kernels_.halfbandStage(x, block, channels_, coefficients_.data(), taps(), scratch_.get(),
                                   out + 2 * done * channels_);
            done += block;
        }
        next_ += inputs;
        return 2 * inputs;
    }

private:
    std::size_t taps() const { return coefficients_.size(); }

    const VectorKernels& kernels_;
    const std::vector<float>& coefficients_;
    unsigned channels_;
    std::size_t margin_;    // frames of silence interpolated after, either side
    std::size_t context_;   // frames the input brings either side of its own
    std::size_t capacity_;  // frames
    std::unique_ptr<float[]> buffer_;
    std::size_t next_;                  // the next frame to interpolate after
    std::size_t end_;                   // frames in the buffer
    std::unique_ptr<float[]> scratch_;  // the kernel's, for one block
    bool ended_ = false;
};

Oversampler::Oversampler(unsigned factor, unsigned channels, const VectorKernels& kernels)
    : channels_(channels),
      first_(std::make_unique<HalfbandStage>(SharpStageWeights(), channels, kernels,
                                             factor == 4 ? kCascadeMargin : 0, 0)),
      second_(factor == 4 ? std::make_unique<HalfbandStage>(ShortStageWeights(), channels, kernels, 0,
                                                            2 * kCascadeMargin)
                          : nullptr)
{
}

Oversampler::~Oversampler() = default;

void Oversampler::write(const float* frames, std::size_t count)
{
    pending_ = frames;
    pendingFrames_ = count;
}

void Oversampler::end()
{
    ended_ = true;
}

std::size_t Oversampler::read(float* out, std::size_t maxFrames)
{
    HalfbandStage& last = second_ ? *second_ : *first_;
    std::size_t done = 0;
    while (maxFrames - done >= 2) {
        done += last.read(out + done * channels_, maxFrames - done);
        if (maxFrames - done < 2 || !feed()) {
            break;
        }
    }
    return done;
}

// Moves the input one step on, a block at a time, so that what a stage reads
// is still in the cache: from the first stage into the second, or from the
// input written into the first. Returns false when nothing can move.
bool Oversampler::feed()
{
    if (second_) {
        if (const std::size_t inputs = std::min(first_->ready(), kFeedFrames); inputs > 0) {
            second_->commit(first_->read(second_->space(2 * inputs), 2 * inputs));
            return true;
        }
        if (first_->ended()) {
            if (second_->ended()) {
                return false;
            }
            second_->end();
            return true;
        }
    }
    if (pendingFrames_ > 0) {
        const std::size_t count = std::min(pendingFrames_, kFeedFrames);
        std::memcpy(first_->space(count), pending_, count * channels_ * sizeof(float));
        first_->commit(count);
        pending_ += count * channels_;
        pendingFrames_ -= count;
        return true;
    }
    if (ended_ && !first_->ended()) {
        first_->end();
        return true;
    }
    return false;
}
