// The bus's packets written and read from their byte layout alone, without the bus's own code: a
// little-endian number writer, a bit-by-bit CRC-16/X-25 and the packet frame. The tests compare the
// bus against it and talk to a live bus server with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RawWire {

using Bytes = std::string;

inline Bytes Le(uint64_t value, int width)
{
    Bytes out;
    for (int i = 0; i < width; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
    return out;
}

inline uint64_t ReadLe(const Bytes& bytes, size_t offset, int width)
{
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes.at(offset + i));
    return value;
}

// CRC-16/X-25: polynomial 0x1021 reflected (0x8408), initial 0xFFFF, result complemented.
inline uint16_t Crc(const Bytes& bytes)
{
    uint16_t crc = 0xFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
    }
    return uint16_t(~crc);
}

inline Bytes Sized(const Bytes& bytes)
{
    return Le(bytes.size(), 4) + bytes;
}

const Bytes kSignature = "<BRENIC:BAZAAR:IPC:1.0>";

inline Bytes Packet(const Bytes& context, const Bytes& command, const Bytes& body)
{
    const Bytes header = Sized(context) + Sized(command) + Le(body.size(), 4) + Le(Crc(body), 2);
    return kSignature + Le(header.size(), 4) + Le(Crc(header), 2) + header + body;
}

inline Bytes MessageBody(int64_t id, const Bytes& name, const Bytes& data)
{
    return Le(uint64_t(id), 8) + Sized(name) + Sized(data);
}

struct Parsed {
    Bytes context, command, body;
};

// Takes one whole packet from the front of the bytes; false when none is complete yet. Assumes the
// stream starts with a signature and its lengths are sane (it reads a trusted bus server).
inline bool TakePacket(Bytes& stream, Parsed& packet)
{
    if (stream.size() < 29 || stream.compare(0, 23, kSignature) != 0)
        return false;
    const size_t headerSize = ReadLe(stream, 23, 4);
    if (stream.size() < 29 + headerSize)
        return false;
    const Bytes header = stream.substr(29, headerSize);
    const size_t c = ReadLe(header, 0, 4);
    const size_t k = ReadLe(header, 4 + c, 4);
    const size_t bodySize = ReadLe(header, 8 + c + k, 4);
    if (stream.size() < 29 + headerSize + bodySize)
        return false;
    packet.context = header.substr(4, c);
    packet.command = header.substr(8 + c, k);
    packet.body = stream.substr(29 + headerSize, bodySize);
    stream.erase(0, 29 + headerSize + bodySize);
    return true;
}

// The names of a STATUS body.
inline std::vector<Bytes> StatusNames(const Bytes& body)
{
    std::vector<Bytes> names;
    const size_t count = ReadLe(body, 0, 4);
    size_t offset = 4;
    for (size_t i = 0; i < count; ++i) {
        const size_t length = ReadLe(body, offset, 4);
        names.push_back(body.substr(offset + 4, length));
        offset += 4 + length;
    }
    return names;
}

} // namespace RawWire
