/*
 * Translates FFmpeg channel layouts into the service's own channel positions and names, in both
 * directions a caller needs: from a layout already in hand, or from a layout's name. The name
 * lookup parses the text into a temporary layout and then runs it through the same two
 * conversions, so both routes give the same answers. Nothing is kept between calls.
 */
#include "decode/FfmpegChannelLayout.h"

#include "decode/AudioDecoder.h"

namespace {

// Channels are matched by FFmpeg's identifier, not by their place in the stream. An identifier
// without a case here becomes Unknown, so the caller still gets an entry for it.
ChannelPosition PositionOf(AVChannel channel)
{
    switch (channel) {
    case AV_CHAN_FRONT_LEFT: return ChannelPosition::FrontLeft;
    case AV_CHAN_FRONT_RIGHT: return ChannelPosition::FrontRight;
    case AV_CHAN_FRONT_CENTER: return ChannelPosition::FrontCenter;
    case AV_CHAN_LOW_FREQUENCY: return ChannelPosition::LowFrequency;
    case AV_CHAN_BACK_LEFT: return ChannelPosition::BackLeft;
    case AV_CHAN_BACK_RIGHT: return ChannelPosition::BackRight;
    case AV_CHAN_FRONT_LEFT_OF_CENTER: return ChannelPosition::FrontLeftOfCenter;
    case AV_CHAN_FRONT_RIGHT_OF_CENTER: return ChannelPosition::FrontRightOfCenter;
    case AV_CHAN_BACK_CENTER: return ChannelPosition::BackCenter;
    case AV_CHAN_SIDE_LEFT: return ChannelPosition::SideLeft;
    case AV_CHAN_SIDE_RIGHT: return ChannelPosition::SideRight;
    case AV_CHAN_TOP_CENTER: return ChannelPosition::TopCenter;
    case AV_CHAN_TOP_FRONT_LEFT: return ChannelPosition::TopFrontLeft;
    case AV_CHAN_TOP_FRONT_CENTER: return ChannelPosition::TopFrontCenter;
    case AV_CHAN_TOP_FRONT_RIGHT: return ChannelPosition::TopFrontRight;
    case AV_CHAN_TOP_BACK_LEFT: return ChannelPosition::TopBackLeft;
    case AV_CHAN_TOP_BACK_CENTER: return ChannelPosition::TopBackCenter;
    case AV_CHAN_TOP_BACK_RIGHT: return ChannelPosition::TopBackRight;
    case AV_CHAN_WIDE_LEFT: return ChannelPosition::WideLeft;
    case AV_CHAN_WIDE_RIGHT: return ChannelPosition::WideRight;
    case AV_CHAN_SURROUND_DIRECT_LEFT: return ChannelPosition::SurroundDirectLeft;
    case AV_CHAN_SURROUND_DIRECT_RIGHT: return ChannelPosition::SurroundDirectRight;
    case AV_CHAN_LOW_FREQUENCY_2: return ChannelPosition::LowFrequency2;
    case AV_CHAN_TOP_SIDE_LEFT: return ChannelPosition::TopSideLeft;
    case AV_CHAN_TOP_SIDE_RIGHT: return ChannelPosition::TopSideRight;
    case AV_CHAN_BOTTOM_FRONT_CENTER: return ChannelPosition::BottomFrontCenter;
    case AV_CHAN_BOTTOM_FRONT_LEFT: return ChannelPosition::BottomFrontLeft;
    case AV_CHAN_BOTTOM_FRONT_RIGHT: return ChannelPosition::BottomFrontRight;
    case AV_CHAN_STEREO_LEFT: return ChannelPosition::StereoLeft;
    case AV_CHAN_STEREO_RIGHT: return ChannelPosition::StereoRight;
    default: return ChannelPosition::Unknown;
    }
}

}  // namespace

std::vector<ChannelPosition> PositionsOf(const AVChannelLayout& layout)
{
    // Sized and filled with Unknown first, so the result has one entry per channel even when the
    // loop below is skipped.
    std::vector<ChannelPosition> positions(static_cast<std::size_t>(layout.nb_channels),
                                           ChannelPosition::Unknown);
    // Only these two orders give each index a speaker channel. Stereo in native order yields
    // FrontLeft, then FrontRight; an ambisonic layout stays Unknown throughout.
    if (layout.order == AV_CHANNEL_ORDER_NATIVE || layout.order == AV_CHANNEL_ORDER_CUSTOM) {
        for (int i = 0; i < layout.nb_channels; ++i) {
            positions[static_cast<std::size_t>(i)] =
                PositionOf(av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(i)));
        }
    }
    return positions;
}

std::string LayoutName(const AVChannelLayout& layout)
{
    // FFmpeg cuts a longer description to fit and still returns a non-negative size, so such a
    // name comes back shortened.
    char name[128];
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC ||
        av_channel_layout_describe(&layout, name, sizeof name) < 0) {
        return "";
    }
    return name;
}

bool NamedLayoutPositions(const std::string& name, std::vector<ChannelPosition>* positions,
                          std::string* canonical)
{
    AVChannelLayout layout{};
    if (av_channel_layout_from_string(&layout, name.c_str()) < 0) {
        return false;
    }
    // A text can parse and still name no channels; the outputs are then left untouched and the
    // result is false.
    const bool named = layout.order == AV_CHANNEL_ORDER_NATIVE || layout.order == AV_CHANNEL_ORDER_CUSTOM;
    if (named) {
        *positions = PositionsOf(layout);
        *canonical = LayoutName(layout);
    }
    // Frees the channel map a custom order allocates, so it must follow both conversions, whose
    // results are copies.
    av_channel_layout_uninit(&layout);
    // The order test comes first, so positions is read only after it was assigned above.
    return named && !positions->empty();
}
