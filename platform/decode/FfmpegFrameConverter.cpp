#include "decode/FfmpegFrameConverter.h"

#include "decode/LayoutFit.h"

#include <bit>
#include <vector>

namespace {

// True when every sample could be audio: of a magnitude below 2^64 (+385
// dBFS), so not an infinity or a NaN either. Random bits read as floats
// reach such values one time in four, and near the float's limit the
// oversampled peak would overflow. The loop has no early exit, so that it
// runs in vectors.
bool AllAudio(const float* samples, std::size_t count)
{
    constexpr std::uint32_t kExponent = 0x7F800000u;
    constexpr std::uint32_t kTooLarge = std::bit_cast<std::uint32_t>(0x1p64f);
    std::uint32_t notAudio = 0;
    for (std::size_t i = 0; i < count; ++i) {
        notAudio |= (std::bit_cast<std::uint32_t>(samples[i]) & kExponent) >= kTooLarge;
    }
    return notAudio == 0;
}

}  // namespace

FfmpegFrameConverter::~FfmpegFrameConverter()
{
    // A layout in a custom order holds a channel map of its own.
    av_channel_layout_uninit(&outputLayout_);
    av_channel_layout_uninit(&inputLayout_);
}

AudioStatus FfmpegFrameConverter::setOutput(const AVChannelLayout& layout, int rate)
{
    outputRate_ = rate;
    av_channel_layout_uninit(&outputLayout_);
    return av_channel_layout_copy(&outputLayout_, &layout);
}

AudioStatus FfmpegFrameConverter::configure(const AVFrame& frame)
{
    if (swr_ && frame.format == inputFormat_ && frame.sample_rate == inputRate_ &&
        av_channel_layout_compare(&frame.ch_layout, &inputLayout_) == 0) {
        return 0;
    }
    std::vector<double> matrix;
    const LayoutFit fit = FitLayout(outputLayout_, frame.ch_layout, &matrix);
    if (fit == LayoutFit::Changed) {
        return kAudioFileErr_LayoutChanged;
    }
    // Channels without named positions pass through in the same default
    // layout on both sides. A copy of a layout in a custom order allocates
    // its channel map, and fails where memory runs out.
    AVChannelLayout in{};
    AVChannelLayout out{};
    int err = 0;
    if (fit == LayoutFit::ByPosition) {
        av_channel_layout_default(&in, outputLayout_.nb_channels);
        av_channel_layout_default(&out, outputLayout_.nb_channels);
    } else {
        err = av_channel_layout_copy(&in, &frame.ch_layout);
        if (err >= 0) {
            err = av_channel_layout_copy(&out, &outputLayout_);
        }
    }
    SwrContext* swr = nullptr;
    if (err >= 0) {
        err = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, outputRate_, &in,
                                  static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
    }
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    swr_.reset(swr);
    if (err >= 0 && !matrix.empty()) {
        err = swr_set_matrix(swr, matrix.data(), frame.ch_layout.nb_channels);
    }
    if (err >= 0) {
        err = swr_init(swr);
    }
    // The frame's layout is kept only with a resampler made for it.
    av_channel_layout_uninit(&inputLayout_);
    if (err >= 0) {
        err = av_channel_layout_copy(&inputLayout_, &frame.ch_layout);
    }
    if (err < 0) {
        swr_.reset();
        return err;
    }
    inputFormat_ = frame.format;
    inputRate_ = frame.sample_rate;
    return 0;
}

AudioStatus FfmpegFrameConverter::convertFrame(const AVFrame& frame, float* out, int room, int* produced)
{
    if (const AudioStatus err = configure(frame)) {
        return err;
    }
    return convert(frame.extended_data, frame.nb_samples, out, room, produced);
}

AudioStatus FfmpegFrameConverter::convertHeld(bool atEnd, float* out, int room, int* produced)
{
    // A resampler flushes its delay only when given no input buffers at all;
    // given empty ones, it delivers what it holds and keeps its input open.
    static const std::uint8_t* const kNoInput[AV_NUM_DATA_POINTERS] = {};
    if (!swr_) {
        *produced = 0;
        return 0;
    }
    return convert(atEnd ? nullptr : kNoInput, 0, out, room, produced);
}

AudioStatus FfmpegFrameConverter::convert(const std::uint8_t* const* in, int inFrames, float* out, int room,
                                          int* produced)
{
    auto* target = reinterpret_cast<std::uint8_t*>(out);
    const int converted =
        swr_convert(swr_.get(), &target, room, const_cast<const std::uint8_t**>(in), inFrames);
    if (converted < 0) {
        return converted;
    }
    const auto channels = static_cast<std::size_t>(outputLayout_.nb_channels);
    beyondAudio_ = !AllAudio(out, static_cast<std::size_t>(converted) * channels);
    *produced = converted;
    return 0;
}
