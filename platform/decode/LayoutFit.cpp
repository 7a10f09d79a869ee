/*
 * Decides whether a frame's channels can be carried into the stream's layout unmixed. FitLayout
 * settles layouts without named positions by channel count, then equal ones, and only then has
 * ChannelMap match the channels one by one. The matrix is filled for Mapped and left empty for the
 * other results.
 */
#include "decode/LayoutFit.h"

#include <cstddef>

namespace {

// The matrix that copies each channel of in to its place in out; false
// where one of in's channels is not one of out's, or comes twice.
bool ChannelMap(const AVChannelLayout& in, const AVChannelLayout& out, std::vector<double>* matrix)
{
    const auto inChannels = static_cast<std::size_t>(in.nb_channels);
    const auto outChannels = static_cast<std::size_t>(out.nb_channels);
    matrix->assign(outChannels * inChannels, 0.0);
    std::vector<bool> taken(outChannels, false);
    for (std::size_t i = 0; i < inChannels; ++i) {
        const AVChannel channel = av_channel_layout_channel_from_index(&in, static_cast<unsigned>(i));
        const int o = channel == AV_CHAN_NONE ? -1 : av_channel_layout_index_from_channel(&out, channel);
        // Two inputs sent to one output would be summed, so a repeated channel is refused.
        if (o < 0 || taken[static_cast<std::size_t>(o)]) {
            return false;
        }
        // Rows are outputs: stereo into 5.1 gives 6 rows of 2, with 1.0 at indices 0 and 3.
        taken[static_cast<std::size_t>(o)] = true;
        (*matrix)[static_cast<std::size_t>(o) * inChannels + i] = 1.0;
    }
    return true;
}

}  // namespace

LayoutFit FitLayout(const AVChannelLayout& stream, const AVChannelLayout& frame, std::vector<double>* matrix)
{
    matrix->clear();
    if (stream.order == AV_CHANNEL_ORDER_UNSPEC || frame.order == AV_CHANNEL_ORDER_UNSPEC) {
        return frame.nb_channels == stream.nb_channels ? LayoutFit::ByPosition : LayoutFit::Changed;
    }
    if (av_channel_layout_compare(&frame, &stream) == 0) {
        return LayoutFit::Same;
    }
    if (!ChannelMap(frame, stream, matrix)) {
        // ChannelMap may have stopped with the matrix partly filled.
        matrix->clear();
        return LayoutFit::Changed;
    }
    return LayoutFit::Mapped;
}
