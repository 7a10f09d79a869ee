#include "engine/SeriesRecorder.h"

#include "base/AudioStatus.h"

#include <algorithm>
#include <cstddef>

// The frames the meter takes for a window of 100 ms, so that each window it
// measures is exactly the step just metered.
SeriesRecorder::SeriesRecorder(unsigned long meterRate)
    : stepFrames_(static_cast<std::uint32_t>(meterRate * LoudnessSeries::kStepMilliseconds / 1000))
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
