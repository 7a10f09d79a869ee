// The inner loops of half-band oversampling, vectorised.
#pragma once

#include <cstddef>

// The samples between input frames: for i < count,
//   out[i] = sum over k < taps of c[k] * (x[i - k*stride] + x[i + (k+1)*stride]),
// where stride is the channel count of the interleaved frames at x. x must
// hold taps - 1 frames before and taps frames after the count samples.
void HalfbandOddSamples(const float* x, std::size_t count, std::size_t stride, const float* c,
                        std::size_t taps, float* out);

// Alternates frames of channels samples: out frame 2j is even frame j, out
// frame 2j+1 is odd frame j, for j < frames.
void InterleaveFrames(const float* even, const float* odd, std::size_t frames, unsigned channels,
                      float* out);
