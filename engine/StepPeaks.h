// The true peak of every 100 ms step of a programme, and of each of its
// channels over the whole, read from its oversampled frames as the peak scan
// reads them.
#pragma once

#include "engine/GrowingBuffer.h"

#include <cstddef>
#include <cstdint>

// The most channels a programme's steps are scanned in: the most the meter
// takes.
inline constexpr std::uint32_t kMaxStepChannels = 64;

class StepPeaks {
public:
    // Starts over with steps of stepFrames oversampled frames (at least 1).
    void start(std::uint64_t stepFrames);

    // Scans the next count interleaved frames of channels samples each (at
    // most kMaxStepChannels, and as many at every call), and keeps the peak
    // of every step they complete. Returns false when there is no memory to
    // keep one.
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
    // The channels scanned, and the largest magnitude of each; the maximum
    // is the largest of them.
    std::uint32_t channels() const { return channels_; }
    float channelPeak(std::uint32_t channel) const { return channelMaxima_[channel]; }

private:
    bool endStep();

    GrowingBuffer<float> peaks_;
    std::uint64_t stepFrames_ = 1;
    std::uint64_t framesInStep_ = 0;  // of the step under way
    std::uint32_t channels_ = 0;
    float current_[kMaxStepChannels] = {};  // its peak so far, of each channel
    float channelMaxima_[kMaxStepChannels] = {};
    float maximum_ = 0.0f;
    std::size_t loudest_ = 0;
};
