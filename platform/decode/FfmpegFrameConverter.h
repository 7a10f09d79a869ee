// Turns the frames a decoder delivers, in whatever sample format, rate and
// layout each one comes, into interleaved float frames in the stream's
// layout at the stream's rate (libswresample).
#pragma once

#include "base/AudioFormat.h"
#include "decode/FfmpegHandles.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <cstdint>

class FfmpegFrameConverter {
public:
    FfmpegFrameConverter() = default;
    ~FfmpegFrameConverter();
    FfmpegFrameConverter(const FfmpegFrameConverter&) = delete;
    FfmpegFrameConverter& operator=(const FfmpegFrameConverter&) = delete;

    // The layout and rate every frame is delivered in.
    AudioStatus setOutput(const AVChannelLayout& layout, int rate);

    // Converts frame into at most room frames at out and sets *produced.
    // What does not fit is held for convertHeld.
    AudioStatus convertFrame(const AVFrame& frame, float* out, int room, int* produced);

    // Delivers what an earlier call held; at the end of the input also the
    // resampler's delay. *produced is 0 once nothing is held.
    AudioStatus convertHeld(bool atEnd, float* out, int room, int* produced);

    // False until the first frame is converted.
    bool started() const { return swr_ != nullptr; }

    // True where the frames the last call delivered hold a sample no audio
    // reaches: infinite, NaN, or of a magnitude of 2^64 (+385 dBFS) or more.
    bool deliveredBeyondAudio() const { return beyondAudio_; }

private:
    AudioStatus configure(const AVFrame& frame);
    AudioStatus convert(const std::uint8_t* const* in, int inFrames, float* out, int room, int* produced);

    SwrContextPtr swr_;
    AVChannelLayout outputLayout_{};
    int outputRate_ = 0;
    AVChannelLayout inputLayout_{};
    int inputFormat_ = AV_SAMPLE_FMT_NONE;
    int inputRate_ = 0;
    bool beyondAudio_ = false;
};
