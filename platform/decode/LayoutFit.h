// Whether a frame's channel layout can be delivered in the stream's, where a
// frame comes in another: a layout that changes mid-stream is never remixed
// (a downmix or an upmix changes the loudness).
#pragma once

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <vector>

enum class LayoutFit {
    Changed,     // no way that keeps each channel: the file fails
    Same,        // the same layout
    ByPosition,  // as many channels, and one side or both without named
                 // positions: they pass through in their order
    Mapped,      // every channel of the frame is one of the stream's (5.1,
                 // then stereo): each carries on in its place, the others
                 // are silent
};

// How frame's layout reaches stream's. For Mapped, *matrix holds the copy
// (output rows of input columns).
LayoutFit FitLayout(const AVChannelLayout& stream, const AVChannelLayout& frame, std::vector<double>* matrix);
