// Owners for FFmpeg's C handles, so that every path releases what it took.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>

// Stateless deleters that let unique_ptr release each FFmpeg object through the library's own
// call. Those calls null the pointer they are given, here only the parameter's copy, and
// unique_ptr runs no deleter on null.
struct IoContextFree {
    void operator()(AVIOContext* io) const
    {
        // Must come first: avio_context_free leaves the buffer alone. Taken from the context, as
        // libavformat may have replaced the original.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FormatContextClose {
    // Leaves a caller-supplied AVIOContext open, so that must be released after this.
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct SwrContextFree {
    void operator()(SwrContext* swr) const { swr_free(&swr); }
};

using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFree>;
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextClose>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextFree>;
