#include "IPC/Bazaar/IOUtils.h"

#include <array>

namespace Brenic {
namespace Bazaar {

namespace {
// CRC-16/X-25 (the value of Qt's qChecksum with ISO 3309), eight bytes a step: the polynomial 0x1021
// bit-reflected (0x8408), initial value 0xFFFF, result complemented. Tables for slicing by eight.
struct Tables {
    std::array<std::array<quint16, 256>, 8> t;
    Tables()
    {
        for (int i = 0; i < 256; ++i) {
            quint16 crc = quint16(i);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
            t[0][size_t(i)] = crc;
        }
        for (size_t k = 1; k < 8; ++k)
            for (size_t i = 0; i < 256; ++i)
                t[k][i] = quint16((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    }
};
const Tables tables;
} // namespace

quint16 Crc16(const QByteArray& data)
{
    const auto& t = tables.t;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    qint64 left = data.size();
    quint16 crc = 0xFFFF;
    while (left >= 8) {
        crc ^= quint16(p[0] | (p[1] << 8));
        crc = quint16(t[7][crc & 0xFF] ^ t[6][crc >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^
                      t[1][p[6]] ^ t[0][p[7]]);
        p += 8;
        left -= 8;
    }
    while (left-- > 0)
        crc = quint16((crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF]);
    return quint16(~crc);
}

QByteArray CalcCRC(const QByteArray& data)
{
    return PackNumber<quint16>(Crc16(data));
}

} // namespace Bazaar
} // namespace Brenic
