// Feeds a loudness meter and takes down its loudness every 100 ms.
#pragma once

#include "engine/LoudnessSeries.h"
#include "services/AudioConverter.h"

#include <ebur128.h>

#include <cstdint>

class SeriesRecorder {
public:
    // For a meter created at meterRate, in whole hertz.
    explicit SeriesRecorder(unsigned long meterRate);

    // Gives count interleaved frames of channels to the meter, in pieces that
    // end where a 100 ms step ends, and after each whole step appends the
    // energy the meter measured over it to the series. Frames short of a
    // whole step wait for the next call's to complete it. Returns 0, or
    // kEngineErr_MeterOrMemory when the meter or the series fails.
    AudioStatus record(ebur128_state* meter, const float* frames, std::uint32_t count,
                       std::uint32_t channels);

    // Takes down the frames metered after the last whole step, if any, as
    // the series' tail: their energy as the meter measures it over the
    // whole milliseconds they last, and their length in steps. Returns 0,
    // or kEngineErr_MeterOrMemory when the meter fails.
    AudioStatus finish(ebur128_state* meter);

    LoudnessSeries& series() { return series_; }
    // The frames of the meter's rate in a step.
    std::uint32_t stepFrames() const { return stepFrames_; }

private:
    LoudnessSeries series_;
    unsigned long meterRate_;
    std::uint32_t stepFrames_;        // frames in a step
    std::uint32_t framesInStep_ = 0;  // frames of the step under way metered so far
};
