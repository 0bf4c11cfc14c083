/*
 * Allocates the packet on construction, so a successfully built holder never starts out null.
 */
#include "media/PacketHolder.h"

#include "media/ConversionError.h"

namespace Brenic {
namespace Media {

PacketHolder::PacketHolder() : m_packet(av_packet_alloc())
{
    if (!m_packet)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
}

} // namespace Media
} // namespace Brenic
