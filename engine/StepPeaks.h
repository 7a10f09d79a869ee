// The true peak of every 100 ms step of a programme, read from its
// oversampled frames as the peak scan reads them.
#pragma once

#include "engine/GrowingBuffer.h"

#include <cstddef>
#include <cstdint>

class StepPeaks {
public:
    // Starts over with steps of stepFrames oversampled frames (at least 1).
    void start(std::uint64_t stepFrames);

    // Scans the next count interleaved frames of channels samples each, and
    // keeps the peak of every step they complete. Returns false when there
    // is no memory to keep one.
    bool scan(const float* frames, std::size_t count, std::uint32_t channels);

    // Keeps the peak of a last step cut short, if any. Returns false when
    // there is no memory for it.
    bool finish();

    std::size_t size() const { return peaks_.size(); }
    // The largest magnitude within step (full scale 1.0).
    float peak(std::size_t step) const { return peaks_[step]; }
    // The largest of all frames scanned, as ScanPeak gives it over them all,
    // and the first step in which it falls (0 with none scanned).
    float maximum() const { return maximum_; }
    std::size_t loudestStep() const { return loudest_; }

private:
    bool endStep();

    GrowingBuffer<float> peaks_;
    std::uint64_t stepFrames_ = 1;
    std::uint64_t framesInStep_ = 0;  // of the step under way
    float current_ = 0.0f;            // its peak so far
    float maximum_ = 0.0f;
    std::size_t loudest_ = 0;
};
