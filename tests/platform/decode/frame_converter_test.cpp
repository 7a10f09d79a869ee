// What a decoded frame becomes in the stream's layout: each channel in its
// place, never remixed.

#include "decode/FfmpegFrameConverter.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <vector>

// The copies of a layout, which fail as told (the linker's --wrap).
namespace {
int failingCopy = 0;  // the nth copy from now on fails; 0: none
}  // namespace

extern "C" {
int __real_av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src);

int __wrap_av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src)
{
    if (failingCopy > 0 && --failingCopy == 0) {
        av_channel_layout_uninit(dst);
        return AVERROR(ENOMEM);
    }
    return __real_av_channel_layout_copy(dst, src);
}
}

namespace {

constexpr int kRate = 48000;
constexpr int kSamples = 4;

AVChannelLayout Unnamed(int channels)
{
    AVChannelLayout layout{};
    layout.order = AV_CHANNEL_ORDER_UNSPEC;
    layout.nb_channels = channels;
    return layout;
}

// Each sample of a frame its own value, so that one out of place shows.
float Value(int channel, int sample)
{
    return 0.1f * static_cast<float>(channel + 1) + 0.01f * static_cast<float>(sample);
}

// A frame of planar float at kRate in layout, kSamples of each channel:
// channel c's sample i is Value(c, i).
FramePtr Frame(const AVChannelLayout& layout)
{
    FramePtr frame(av_frame_alloc());
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = kRate;
    frame->nb_samples = kSamples;
    EXPECT_EQ(av_channel_layout_copy(&frame->ch_layout, &layout), 0);
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    for (int c = 0; c < layout.nb_channels; ++c) {
        auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
        for (int i = 0; i < kSamples; ++i) {
            plane[i] = Value(c, i);
        }
    }
    return frame;
}

TEST(FrameConverterTest, EachChannelCarriesOnInItsPlace)
{
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const AVChannelLayout side = AV_CHANNEL_LAYOUT_5POINT1;
    const AVChannelLayout back = AV_CHANNEL_LAYOUT_5POINT1_BACK;
    const AVChannelLayout quad = AV_CHANNEL_LAYOUT_QUAD;
    const AVChannelLayout wide = AV_CHANNEL_LAYOUT_7POINT1_WIDE;
    const struct {
        const char* what;
        AVChannelLayout stream;
        AVChannelLayout frame;
        std::vector<int> from;  // for each output channel, the frame's channel it carries; -1 silent
    } cases[] = {
        {"the same", side, side, {0, 1, 2, 3, 4, 5}},
        {"unnamed six, then 5.1", Unnamed(6), side, {0, 1, 2, 3, 4, 5}},
        {"unnamed six, then 5.1 with back surrounds", Unnamed(6), back, {0, 1, 2, 3, 4, 5}},
        {"unnamed four, then quad", Unnamed(4), quad, {0, 1, 2, 3}},
        {"unnamed eight, then 7.1 with wide fronts", Unnamed(8), wide, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"5.1 with back surrounds, then unnamed six", back, Unnamed(6), {0, 1, 2, 3, 4, 5}},
        {"5.1, then its front pair", back, stereo, {0, 1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        FfmpegFrameConverter converter;
        ASSERT_EQ(converter.setOutput(c.stream, kRate), 0) << c.what;
        const FramePtr frame = Frame(c.frame);
        const auto channels = c.from.size();
        std::vector<float> out(channels * kSamples * 2, -1.0f);
        int produced = 0;
        ASSERT_EQ(converter.convertFrame(*frame, out.data(), kSamples * 2, &produced), 0) << c.what;
        ASSERT_EQ(produced, kSamples) << c.what;
        for (int i = 0; i < kSamples; ++i) {
            for (std::size_t o = 0; o < channels; ++o) {
                const int from = c.from[o];
                EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(i) * channels + o],
                                from < 0 ? 0.0f : Value(from, i))
                    << c.what << ", output channel " << o << ", sample " << i;
            }
        }
    }
}

TEST(FrameConverterTest, AFrameWithAChannelTheStreamLacksFailsTheFile)
{
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const AVChannelLayout surround = AV_CHANNEL_LAYOUT_5POINT1;
    FfmpegFrameConverter converter;
    ASSERT_EQ(converter.setOutput(stereo, kRate), 0);
    const FramePtr frame = Frame(surround);
    std::vector<float> out(2 * kSamples);
    int produced = 0;
    EXPECT_EQ(converter.convertFrame(*frame, out.data(), kSamples, &produced), kAudioFileErr_LayoutChanged);
    EXPECT_FALSE(converter.started());
}

// A layout that cannot be copied, for want of memory, fails the frame as
// out of memory, and the next frame is converted as if it had not.
TEST(FrameConverterTest, ALayoutThatCannotBeCopiedIsOutOfMemory)
{
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    for (const AVChannelLayout& stream : {stereo, Unnamed(2)}) {
        // Of a frame's layout, the stream's, and the frame's kept; of the
        // kept alone where the channels pass through by position.
        const int copies = stream.order == AV_CHANNEL_ORDER_UNSPEC ? 1 : 3;
        for (int nth = 1; nth <= copies; ++nth) {
            SCOPED_TRACE(testing::Message() << "copy " << nth << " of " << copies);
            FfmpegFrameConverter converter;
            ASSERT_EQ(converter.setOutput(stream, kRate), 0);
            const FramePtr frame = Frame(stereo);
            std::vector<float> out(2 * kSamples, -1.0f);
            int produced = -1;
            failingCopy = nth;
            EXPECT_EQ(converter.convertFrame(*frame, out.data(), kSamples, &produced), kAudioErr_OutOfMemory);
            EXPECT_EQ(failingCopy, 0) << "that copy was made";
            failingCopy = 0;
            EXPECT_FALSE(converter.started()) << "no resampler is kept for a frame not converted";
            ASSERT_EQ(converter.convertFrame(*frame, out.data(), kSamples, &produced), 0);
            EXPECT_EQ(produced, kSamples);
            EXPECT_FLOAT_EQ(out[1], Value(1, 0));
        }
    }
}

}  // namespace
