// Oversampling of interleaved float frames by 2 or 4 with half-band stages.
//
// A 2x half-band stage passes every input frame through unchanged as its
// even output and computes only the odd outputs between them. x4 is two
// stages: a long, sharp one that keeps everything up to 0.907 of the input's
// Nyquist frequency (20 kHz at 44.1 kHz) within 0.0025 dB and rejects the
// images by 70 dB, then a short one, since the first has already removed
// everything the second would have to. The output is aligned with the input
// and its length is exactly factor times the input's: the frames before the
// first and after the last are taken as silence, and the second stage reads
// the first's output beside them, so that a frame at either end comes out
// as it would anywhere else.
#pragma once

#include "dsp/VectorKernels.h"

#include <cstddef>
#include <memory>
#include <vector>

class HalfbandStage;

// The weights of a stage's input frames on either side of an odd output,
// nearest first: those of the sharp first stage, and of the short second one.
const std::vector<float>& SharpStageWeights();
const std::vector<float>& ShortStageWeights();

class Oversampler {
public:
    // The tool's converter runs the chosen kernels; the tests run each set's.
    Oversampler(unsigned factor, unsigned channels, const VectorKernels& kernels = ChosenKernels());
    ~Oversampler();
    Oversampler(const Oversampler&) = delete;
    Oversampler& operator=(const Oversampler&) = delete;

    // Takes count input frames, which must stay where they are until read
    // has used them all: until it returns 0.
    void write(const float* frames, std::size_t count);
    // No input follows what was written.
    void end();

    // Puts out as many frames as the input so far allows, up to maxFrames,
    // and returns their count. The count is always even: with room for one
    // frame only, nothing is put out.
    // Throws std::bad_alloc where a stage's buffer cannot grow, and is left
    // as it was before the step that needed the room.
    std::size_t read(float* out, std::size_t maxFrames);

private:
    bool feed();

    unsigned channels_;
    std::unique_ptr<HalfbandStage> first_;
    std::unique_ptr<HalfbandStage> second_;  // null for x2
    const float* pending_ = nullptr;         // input written, not yet in the first stage
    std::size_t pendingFrames_ = 0;
    bool ended_ = false;
};
