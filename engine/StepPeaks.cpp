#include "engine/StepPeaks.h"

#include "dsp/VectorKernels.h"

#include <algorithm>

void StepPeaks::start(std::uint64_t stepFrames)
{
    *this = StepPeaks();
    stepFrames_ = std::max<std::uint64_t>(stepFrames, 1);
}

bool StepPeaks::scan(const float* frames, std::size_t count, std::uint32_t channels)
{
    while (count > 0) {
        const auto piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, stepFrames_ - framesInStep_));
        current_ = ScanPeak(frames, piece * channels, current_);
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
    if (!peaks_.append(current_)) {
        return false;
    }
    if (current_ > maximum_) {
        maximum_ = current_;
        loudest_ = peaks_.size() - 1;
    }
    current_ = 0.0f;
    framesInStep_ = 0;
    return true;
}
