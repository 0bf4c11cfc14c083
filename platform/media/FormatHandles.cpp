#include "media/FormatHandles.h"

#include "media/ConversionError.h"

namespace Brenic {
namespace Media {

void CloseInput(AVFormatContext* ctx)
{
    if (!ctx)
        return;
    AVIOContext* custom = (ctx->flags & AVFMT_FLAG_CUSTOM_IO) ? ctx->pb : nullptr;
    avformat_close_input(&ctx);
    if (custom) {
        delete static_cast<CustomInputSource*>(custom->opaque);
        av_freep(&custom->buffer);
        avio_context_free(&custom);
    }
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
