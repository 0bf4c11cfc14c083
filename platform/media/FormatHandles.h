// Owners of FFmpeg's handles: each frees its handle with FFmpeg's own call when it goes out of
// scope, so that no path (an early return, an exception) leaves a context, frame or packet behind.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Brenic {
namespace Media {

// What a custom AVIOContext of an input reads from (its opaque); freed when the input closes.
class CustomInputSource {
public:
    virtual ~CustomInputSource() = default;
};

// Closes an input; one read through a custom AVIOContext (AVFMT_FLAG_CUSTOM_IO) also loses that
// context, its buffer and its CustomInputSource.
void CloseInput(AVFormatContext* ctx);

struct InputFormatCloser {
    void operator()(AVFormatContext* ctx) const { CloseInput(ctx); }
};
// An input opened with avformat_open_input.
using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatCloser>;

struct CodecContextFreer {
    void operator()(AVCodecContext* ctx) const { avcodec_free_context(&ctx); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;

struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

struct FilterGraphFreer {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphFreer>;

struct SwsContextFreer {
    void operator()(SwsContext* ctx) const { sws_freeContext(ctx); }
};
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextFreer>;

struct SwrContextFreer {
    void operator()(SwrContext* ctx) const { swr_free(&ctx); }
};
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextFreer>;

// A frame and a packet, allocated; both throw ConversionError (internal error) when memory is short.
FramePtr MakeFrame();
PacketPtr MakePacket();

// An options dictionary, freed with its owner.
class Dictionary {
public:
    Dictionary() = default;
    ~Dictionary() { av_dict_free(&m_dict); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    void Set(const char* key, const char* value) { av_dict_set(&m_dict, key, value, 0); }
    // For calls that take and change the dictionary (they leave the options they did not use).
    AVDictionary** Address() { return &m_dict; }
    AVDictionary* Get() const { return m_dict; }

private:
    AVDictionary* m_dict = nullptr;
};

} // namespace Media
} // namespace Brenic
