#include "engine/SeriesRecorder.h"

#include "base/AudioStatus.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// The frames the meter takes for a window of 100 ms, so that each window it
// measures is exactly the step just metered.
SeriesRecorder::SeriesRecorder(unsigned long meterRate)
    : meterRate_(meterRate),
      stepFrames_(static_cast<std::uint32_t>(meterRate * LoudnessSeries::kStepMilliseconds / 1000))
{
}

AudioStatus SeriesRecorder::record(ebur128_state* meter, const float* frames, std::uint32_t count,
                                   std::uint32_t channels)
{
    while (count > 0) {
        const std::uint32_t piece = std::min(count, stepFrames_ - framesInStep_);
        if (ebur128_add_frames_float(meter, frames, piece) != EBUR128_SUCCESS) {
            return kEngineErr_MeterOrMemory;
        }
        frames += std::size_t{piece} * channels;
        count -= piece;
        framesInStep_ += piece;
        if (framesInStep_ == stepFrames_) {
            framesInStep_ = 0;
            double loudness;
            if (ebur128_loudness_window(meter, LoudnessSeries::kStepMilliseconds, &loudness) !=
                    EBUR128_SUCCESS ||
                !series_.append(EnergyOf(loudness))) {
                return kEngineErr_MeterOrMemory;
            }
        }
    }
    return 0;
}

AudioStatus SeriesRecorder::finish(ebur128_state* meter)
{
    if (framesInStep_ == 0) {
        return 0;
    }
    // The meter measures windows of whole milliseconds: the tail's energy is
    // that of its last whole milliseconds, none where it lasts less than one.
    const unsigned long milliseconds = framesInStep_ * 1000ul / meterRate_;
    double loudness = -HUGE_VAL;
    if (milliseconds > 0 && ebur128_loudness_window(meter, milliseconds, &loudness) != EBUR128_SUCCESS) {
        return kEngineErr_MeterOrMemory;
    }
    series_.setTail(EnergyOf(loudness), static_cast<double>(framesInStep_) / stepFrames_);
    return 0;
}
