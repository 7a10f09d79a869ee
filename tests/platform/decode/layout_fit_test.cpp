// Whether a frame whose layout differs from the stream's is delivered in the
// stream's layout, and how.

#include "decode/LayoutFit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds pairs of channel layouts, the stream's and a frame's, and holds FitLayout to the fit and
// the matrix it must give for each. Unnamed and Custom make the layouts written without an FFmpeg
// macro, and one table runs through a single loop. Where either side is unnamed only the channel
// counts decide; where both are named the channels are matched by name. A matrix is expected for
// Mapped alone.
AVChannelLayout Unnamed(int channels)
{
    AVChannelLayout layout{};
    layout.order = AV_CHANNEL_ORDER_UNSPEC;
    layout.nb_channels = channels;
    return layout;
}

// A layout in an order of its own, over a map that outlives it.
AVChannelLayout Custom(AVChannelCustom* map, int channels)
{
    AVChannelLayout layout{};
    layout.order = AV_CHANNEL_ORDER_CUSTOM;
    layout.nb_channels = channels;
    // Only the pointer is stored, and the tests pass arrays on the stack, so such a layout must
    // not go to av_channel_layout_uninit, which frees a custom order's map.
    layout.u.map = map;
    return layout;
}

TEST(LayoutFitTest, ChannelsKeepTheirPlacesOrTheFileFails)
{
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const AVChannelLayout surround = AV_CHANNEL_LAYOUT_5POINT1;
    AVChannelCustom swapped[] = {{AV_CHAN_FRONT_RIGHT, {}, nullptr}, {AV_CHAN_FRONT_LEFT, {}, nullptr}};
    // A name given twice, or none at all, leaves a channel without a place of its own in the
    // stream, so both expect Changed although the counts match.
    AVChannelCustom twice[] = {{AV_CHAN_FRONT_LEFT, {}, nullptr}, {AV_CHAN_FRONT_LEFT, {}, nullptr}};
    AVChannelCustom unknown[] = {{AV_CHAN_FRONT_LEFT, {}, nullptr}, {AV_CHAN_NONE, {}, nullptr}};
    const struct {
        const char* what;
        AVChannelLayout stream;
        AVChannelLayout frame;
        LayoutFit fit;
        // 5.1 fed by stereo takes 6 x 2 = 12 weights: rows 1 0 and 0 1, then four silent rows. The
        // swapped pair gives 0 1 1 0, the left output reading the second input.
        std::vector<double> matrix;  // output rows of input columns
    } cases[] = {
        {"the same", stereo, stereo, LayoutFit::Same, {}},
        {"both unnamed", Unnamed(2), Unnamed(2), LayoutFit::ByPosition, {}},
        {"unnamed at the open, named later", Unnamed(2), stereo, LayoutFit::ByPosition, {}},
        {"named at the open, unnamed later", stereo, Unnamed(2), LayoutFit::ByPosition, {}},
        {"unnamed six, then 5.1", Unnamed(6), surround, LayoutFit::ByPosition, {}},
        {"unnamed, fewer later", Unnamed(6), Unnamed(2), LayoutFit::Changed, {}},
        {"unnamed at the open, more named later", Unnamed(2), surround, LayoutFit::Changed, {}},
        {"named at the open, fewer unnamed later", surround, Unnamed(2), LayoutFit::Changed, {}},
        {"named at the open, one more unnamed later", stereo, Unnamed(3), LayoutFit::Changed, {}},
        {"5.1, then its front pair",
         surround,
         stereo,
         LayoutFit::Mapped,
         {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"5.1, then its centre", surround, mono, LayoutFit::Mapped, {0, 0, 1, 0, 0, 0}},
        {"stereo, then its pair swapped", stereo, Custom(swapped, 2), LayoutFit::Mapped, {0, 1, 1, 0}},
        {"stereo, then 5.1", stereo, surround, LayoutFit::Changed, {}},
        {"stereo, then a centre it lacks", stereo, mono, LayoutFit::Changed, {}},
        {"stereo, then one channel twice", stereo, Custom(twice, 2), LayoutFit::Changed, {}},
        {"stereo, then a channel of no name", stereo, Custom(unknown, 2), LayoutFit::Changed, {}},
    };
    for (const auto& c : cases) {
        // The 7.0 must be gone afterwards: a fit without a matrix has to empty the vector, not
        // leave it untouched.
        std::vector<double> matrix{7.0};
        EXPECT_EQ(FitLayout(c.stream, c.frame, &matrix), c.fit) << c.what;
        EXPECT_EQ(matrix, c.matrix) << c.what;
    }
}

}  // namespace
