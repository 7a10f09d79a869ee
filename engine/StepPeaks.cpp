#include "engine/StepPeaks.h"

#include "dsp/VectorKernels.h"

#include <algorithm>

static_assert(kMaxStepChannels <= kMaxPeakChannels);

void StepPeaks::start(std::uint64_t stepFrames)
{
    *this = StepPeaks();
    stepFrames_ = std::max<std::uint64_t>(stepFrames, 1);
}

bool StepPeaks::scan(const float* frames, std::size_t count, std::uint32_t channels)
{
    channels_ = channels;
    while (count > 0) {
        const auto piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, stepFrames_ - framesInStep_));
        ScanChannelPeaks(frames, piece, channels, current_);
        frames += piece * channels;
        count -= piece;
        framesInStep_ += piece;
        if (framesInStep_ == stepFrames_ && !endStep()) {
            return false;
        }
    }
    return true;
}

bool StepPeaks::finish()
{
    return framesInStep_ == 0 || endStep();
}

bool StepPeaks::endStep()
{
    float peak = 0.0f;
    for (std::uint32_t channel = 0; channel < channels_; ++channel) {
        peak = std::max(peak, current_[channel]);
    }
    if (!peaks_.append(peak)) {
        return false;
    }
    for (std::uint32_t channel = 0; channel < channels_; ++channel) {
        channelMaxima_[channel] = std::max(channelMaxima_[channel], current_[channel]);
        current_[channel] = 0.0f;
    }
    if (peak > maximum_) {
        maximum_ = peak;
        loudest_ = peaks_.size() - 1;
    }
    framesInStep_ = 0;
    return true;
}
