// Owners of FFmpeg's handles: each frees its handle with FFmpeg's own call when it goes out of
// scope, so that no path (an early return, an exception) leaves a context, frame or packet behind.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/buffer.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Brenic {
namespace Media {

// What a custom AVIOContext reads from or writes to (its opaque); freed with the context (for an
// input, when the input closes).
class CustomIoSource {
public:
    virtual ~CustomIoSource() = default;
};

// Closes an input; one read through a custom AVIOContext (AVFMT_FLAG_CUSTOM_IO) also loses that
// context, its buffer and its CustomIoSource.
void CloseInput(AVFormatContext* ctx);

struct InputFormatCloser {
    void operator()(AVFormatContext* ctx) const { CloseInput(ctx); }
};
// An input opened with avformat_open_input.
using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatCloser>;

// A custom AVIOContext made by MakeCustomIo: freed with its buffer and its source. An input
// opened on it takes it over (release it once avformat_open_input succeeded); an output written
// into it does not (AVFMT_FLAG_CUSTOM_IO: the owner outlives the output context).
void FreeCustomIo(AVIOContext* io);
struct CustomIoFreer {
    void operator()(AVIOContext* io) const { FreeCustomIo(io); }
};
using CustomIoPtr = std::unique_ptr<AVIOContext, CustomIoFreer>;

// A seekable AVIOContext over the source, with a buffer of that size: it reads when write is null,
// else it writes. It owns the source from the start. Null when memory is short (the source is
// freed then too).
CustomIoPtr MakeCustomIo(std::unique_ptr<CustomIoSource> source, int bufferSize,
                         int (*read)(void* opaque, uint8_t* buffer, int size),
                         int64_t (*seek)(void* opaque, int64_t offset, int whence),
                         int (*write)(void* opaque, uint8_t* buffer, int size) = nullptr);

// Closes the file an output context writes to (none for an AVFMT_NOFILE muxer, nor for a custom
// AVIOContext, which its own owner frees) and returns
// avio_closep's code, which carries a write error of the last buffered bytes (a full disk).
int CloseOutputFile(AVFormatContext* ctx);

// Frees an output context, closing its file first when it is still open.
struct OutputFormatFreer {
    void operator()(AVFormatContext* ctx) const;
};
// An output made by avformat_alloc_output_context2.
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatFreer>;

struct CodecContextFreer {
    void operator()(AVCodecContext* ctx) const { avcodec_free_context(&ctx); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;

struct CodecParametersFreer {
    void operator()(AVCodecParameters* par) const { avcodec_parameters_free(&par); }
};
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersFreer>;

struct ParserCloser {
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserCloser>;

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

struct AudioFifoFreer {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoFreer>;

struct BufferRefFreer {
    void operator()(AVBufferRef* ref) const { av_buffer_unref(&ref); }
};
// A reference-counted buffer (a hardware device context); the owner drops its reference.
using BufferRefPtr = std::unique_ptr<AVBufferRef, BufferRefFreer>;

struct MemoryFreer {
    void operator()(uint8_t* data) const { av_free(data); }
};
// Memory from av_malloc (or av_image_alloc's first plane).
using MemoryPtr = std::unique_ptr<uint8_t, MemoryFreer>;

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

// A decoded subtitle (avcodec_decode_subtitle2), its rectangles freed with its owner.
class DecodedSubtitle {
public:
    DecodedSubtitle() = default;
    ~DecodedSubtitle() { avsubtitle_free(&m_sub); }
    DecodedSubtitle(const DecodedSubtitle&) = delete;
    DecodedSubtitle& operator=(const DecodedSubtitle&) = delete;
    AVSubtitle& Get() { return m_sub; }

private:
    AVSubtitle m_sub{};
};

} // namespace Media
} // namespace Brenic
