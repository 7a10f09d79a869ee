// FFmpeg's channel layouts in the terms of the audio file service.
#pragma once

#include "base/ChannelPosition.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <string>
#include <vector>

// One position per channel of layout, in order; all Unknown where the layout
// names no channels (an unspecified order).
std::vector<ChannelPosition> PositionsOf(const AVChannelLayout& layout);

// The layout's name as FFmpeg gives it ("stereo", "5.1(side)"), or nothing
// where the channels are not named.
std::string LayoutName(const AVChannelLayout& layout);
