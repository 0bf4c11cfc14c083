// libFuzzer target: the bus's packet reader and body parsers on arbitrary bytes. The first byte of an
// input sets the size of the pieces in which the rest reaches the reader, as a socket delivers it.
// Every packet the reader accepts must pass the validity rule and survive being written again; the
// reader never holds more than one packet of the largest allowed size plus one piece; the bus's
// checksum equals Qt's on the whole input.
#include "IPC/Bazaar/IOUtils.h"
#include "IPC/Bazaar/Wire.h"

#include <cstdint>
#include <cstdlib>
#include <glog/logging.h>

using namespace Brenic::Bazaar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        FLAGS_minloglevel = google::GLOG_FATAL;
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const QByteArray whole(reinterpret_cast<const char*>(data), int(size));
    if (Crc16(whole) != qChecksum(whole.constData(), uint(whole.size()), Qt::ChecksumIso3309))
        std::abort();
    const int piece = 1 + data[0] % 97;
    PacketReader reader;
    for (size_t offset = 1; offset < size; offset += size_t(piece)) {
        const size_t length = std::min(size - offset, size_t(piece));
        reader.Append(QByteArray(reinterpret_cast<const char*>(data + offset), int(length)));
        Packet packet;
        PacketReader::Outcome outcome;
        while ((outcome = reader.Next(packet)) != PacketReader::Outcome::NeedMore) {
            if (outcome != PacketReader::Outcome::Packet)
                continue;
            if (!IsValid(packet))
                std::abort();
            // Written again and read back, the packet is the same.
            PacketReader again;
            again.Append(CreatePacket(packet.contextName, packet.command, packet.body));
            Packet copy;
            if (again.Next(copy) != PacketReader::Outcome::Packet || copy.contextName != packet.contextName ||
                copy.command != packet.command || copy.body != packet.body)
                std::abort();
            ParseBodyMessage(packet.body);
            ParseBodyStatus(packet.body);
            ParseBodyResult(packet.body);
        }
        if (reader.Buffered() > qint64(frameSize) + maxHeaderSize + maxBodySize + piece)
            std::abort();
    }
    return 0;
}
