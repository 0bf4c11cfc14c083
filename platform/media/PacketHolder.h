// An AVPacket owned for one scope (a read loop); throws ConversionError 24 when none can be had.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Brenic {
namespace Media {

class PacketHolder {
public:
    PacketHolder();
    ~PacketHolder() { av_packet_free(&m_packet); }
    PacketHolder(const PacketHolder&) = delete;
    PacketHolder& operator=(const PacketHolder&) = delete;
    AVPacket* Get() const { return m_packet; }

private:
    AVPacket* m_packet;
};

} // namespace Media
} // namespace Brenic
