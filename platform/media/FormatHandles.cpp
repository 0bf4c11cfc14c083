/*
 * Allocates and releases FFmpeg handles for the owning pointers. MakeCustomIo joins a context, its
 * buffer and its CustomIoSource, and FreeCustomIo takes the three apart again. CloseInput and
 * CloseOutputFile read AVFMT_FLAG_CUSTOM_IO to tell a custom context from one that FFmpeg opened
 * itself.
 */
#include "media/FormatHandles.h"

#include "media/ConversionError.h"

namespace Brenic {
namespace Media {

void CloseInput(AVFormatContext* ctx)
{
    if (!ctx)
        return;
    // Must be read before the close, which frees ctx but leaves a custom pb alone. The context is
    // then freed at the end of the scope, once the demuxer no longer uses it.
    CustomIoPtr custom((ctx->flags & AVFMT_FLAG_CUSTOM_IO) ? ctx->pb : nullptr);
    avformat_close_input(&ctx);
}

void FreeCustomIo(AVIOContext* io)
{
    if (!io)
        return;
    delete static_cast<CustomIoSource*>(io->opaque);
    av_freep(&io->buffer);
    avio_context_free(&io);
}

CustomIoPtr MakeCustomIo(std::unique_ptr<CustomIoSource> source, int bufferSize,
                         int (*read)(void* opaque, uint8_t* buffer, int size),
                         int64_t (*seek)(void* opaque, int64_t offset, int whence),
                         int (*write)(void* opaque, uint8_t* buffer, int size))
{
    MemoryPtr buffer(static_cast<uint8_t*>(av_malloc(size_t(bufferSize))));
    if (!buffer)
        return nullptr;
    // The callbacks get opaque as a CustomIoSource pointer and must cast it back to that type
    // first. Until this call succeeds both owners keep their memory, so the early return frees it.
    AVIOContext* io = avio_alloc_context(buffer.get(), bufferSize, write ? 1 : 0, source.get(), read, write, seek);
    if (!io)
        return nullptr;
    // The context holds the buffer (it may swap it for another of its own) and the source now.
    buffer.release();
    source.release();
    return CustomIoPtr(io);
}

int CloseOutputFile(AVFormatContext* ctx)
{
    if (!ctx || !ctx->pb || !ctx->oformat || (ctx->oformat->flags & AVFMT_NOFILE) || (ctx->flags & AVFMT_FLAG_CUSTOM_IO))
        return 0;
    return avio_closep(&ctx->pb);
}

void OutputFormatFreer::operator()(AVFormatContext* ctx) const
{
    // The write error is dropped here. A caller that wants it calls CloseOutputFile first; that
    // leaves pb null, so this second call does nothing.
    CloseOutputFile(ctx);
    avformat_free_context(ctx);
}

FramePtr MakeFrame()
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    return frame;
}

PacketPtr MakePacket()
{
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    return packet;
}

} // namespace Media
} // namespace Brenic
