#include "media/FormatHandles.h"

#include "media/ConversionError.h"

namespace Brenic {
namespace Media {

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
