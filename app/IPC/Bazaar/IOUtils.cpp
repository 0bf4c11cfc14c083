#include "IPC/Bazaar/IOUtils.h"

namespace Brenic {
namespace Bazaar {

quint16 Crc16(const QByteArray& data)
{
    return qChecksum(data.constData(), uint(data.size()), Qt::ChecksumIso3309);
}

QByteArray CalcCRC(const QByteArray& data)
{
    return PackNumber<quint16>(Crc16(data));
}

} // namespace Bazaar
} // namespace Brenic
