/*
 * Turns messages, status lists and results into checksummed packets, and a stream of received
 * bytes back into packets and their fields. On the way out a body is laid out first and
 * CreatePacket wraps it, while CreateMessagePacket does both steps at once. On the way in, bytes
 * are appended to a PacketReader, Next takes out one packet per call, and its body suits the
 * parser for its command. The reader keeps only a buffer and a read position between calls, so
 * each stream needs its own reader. The remaining functions map error codes to texts and derive
 * the socket's path.
 */
#include "IPC/Bazaar/Wire.h"

#include "IPC/Bazaar/IOUtils.h"
#include "IPC/Bazaar/LocalAccess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <cstring>
#include <type_traits>
#include <glog/logging.h>
#include <unistd.h>

namespace Brenic {
namespace Bazaar {

namespace {
// These texts, and the signature and commands below, are literals: the program's constant data, so
// making them at the start allocates nothing.
const QByteArray noError = QByteArrayLiteral("OK");
const QByteArray errorUnknown = QByteArrayLiteral("UNKNOWN");
const QByteArray errorNotSent = QByteArrayLiteral("NOT SENT");
const QByteArray errorNotWritten = QByteArrayLiteral("NOT WRITTEN");
const QByteArray errorNoRecipient = QByteArrayLiteral("NO RECIPIENT");

// The error codes by their texts, made at their first use.
const QMap<QString, ErrorCode>& ErrorCodes()
{
    // ErrorUnknown has no entry: both lookups below fall back to it when they find nothing.
    static const QMap<QString, ErrorCode> codes{{QString::fromLatin1(noError), NoError},
                                                {QString::fromLatin1(errorNotSent), ErrorNotSent},
                                                {QString::fromLatin1(errorNotWritten), ErrorNotWritten},
                                                {QString::fromLatin1(errorNoRecipient), ErrorNoRecipient}};
    return codes;
}

// A field of a 4-byte length and that many bytes at the offset, which moves past it. False when the
// length is negative or runs past the bytes.
bool TakeSized(const QByteArray& bytes, int& offset, QByteArray& field, qint32 cap = maxBodySize)
{
    // The sums are made in 64 bits, so a length near the top of qint32 can't overflow and slip
    // through. With 10 bytes and offset 0, a length of 6 fits exactly (0 + 4 + 6) and 7 is
    // refused. On failure neither the offset nor the field has changed.
    if (qint64(offset) + 4 > bytes.size())
        return false;
    const qint32 length = UnpackNumber<qint32>(bytes.constData() + offset);
    if (length < 0 || length > cap || qint64(offset) + 4 + length > bytes.size())
        return false;
    field = bytes.mid(offset + 4, length);
    offset += 4 + length;
    return true;
}

// A 4-byte length and the bytes, appended.
void AppendSized(QByteArray& out, const QByteArray& bytes)
{
    AppendNumber<qint32>(out, bytes.size());
    out += bytes;
}

// Takes the text before the first zero byte, so "OK" followed by a zero and anything else still
// matches "OK". Without a zero byte the whole array is used.
QString UpToZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}
} // namespace

// The length of this text is also written as a number: frameSize in the header counts 23 bytes for
// it, and Next reads the size and checksum at offsets 23 and 27. A signature of another length
// needs all three changed.
const QByteArray signature = QByteArrayLiteral("<BRENIC:BAZAAR:IPC:1.0>");
const QString serverNamePrefix = QStringLiteral("brenic:bazaar:ipc:1.0");
const QByteArray commandStatus = QByteArrayLiteral("STATUS");
const QByteArray commandResult = QByteArrayLiteral("RESULT");
const QByteArray commandMessage = QByteArrayLiteral("MESSAGE");

// The map is keyed by text, so the way back from a code is a walk over its few entries.
QString GetErrorString(ErrorCode code)
{
    const QMap<QString, ErrorCode>& codes = ErrorCodes();
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        if (it.value() == code)
            return it.key();
    return QString::fromLatin1(errorUnknown);
}

ErrorCode ConvertErrorCode(const QByteArray& name)
{
    return ErrorCodes().value(UpToZero(name), ErrorUnknown);
}

// Checks the declared body size and the bytes really held separately, since a Packet filled by
// hand may have them differ. Checksums are not compared here; Next does that.
bool IsValid(const Packet& packet)
{
    return packet.headerSize >= minHeaderSize && !packet.command.isEmpty() && packet.bodySize >= 4 &&
           packet.body.size() >= 4;
}

// The builders reserve the whole size and append each field once: a packet is built with one copy of
// its payload.
QByteArray CreateBodyMessage(MessageId id, const QByteArray& name, const QByteArray& data)
{
    QByteArray body;
    body.reserve(8 + 4 + name.size() + 4 + data.size());
    AppendNumber<qint64>(body, id);
    AppendSized(body, name);
    AppendSized(body, data);
    return body;
}

// An empty list still gives a 4-byte body holding the count 0, which is just the smallest body
// that Next accepts.
QByteArray CreateBodyStatus(const QVector<QByteArray>& names)
{
    int size = 4;
    for (const QByteArray& name : names)
        size += 4 + name.size();
    QByteArray body;
    body.reserve(size);
    AppendNumber<qint32>(body, names.size());
    for (const QByteArray& name : names)
        AppendSized(body, name);
    return body;
}

QByteArray CreateBodyResult(MessageId id, const QByteArray& codeName, const QByteArray& description)
{
    QByteArray body;
    body.reserve(8 + 4 + codeName.size() + 4 + description.size());
    AppendNumber<qint64>(body, id);
    AppendSized(body, codeName);
    AppendSized(body, description);
    return body;
}

// The header is finished before the packet is begun, because its size and checksum come ahead of
// it. The body's checksum lies inside the header, so the header's checksum covers it too. With
// context name "abc", STATUS and a 4-byte body, the header takes 4 + 3 + 4 + 6 + 4 + 2 = 23 bytes
// and the packet 29 + 23 + 4 = 56.
QByteArray CreatePacket(const QByteArray& contextName, const QByteArray& command, const QByteArray& body)
{
    QByteArray header;
    header.reserve(4 + contextName.size() + 4 + command.size() + 4 + 2);
    AppendSized(header, contextName);
    AppendSized(header, command);
    AppendNumber<qint32>(header, body.size());
    AppendNumber<quint16>(header, Crc16(body));
    QByteArray packet;
    packet.reserve(frameSize + header.size() + body.size());
    packet += signature;
    AppendNumber<qint32>(packet, header.size());
    AppendNumber<quint16>(packet, Crc16(header));
    packet += header;
    packet += body;
    return packet;
}

namespace {
// Writes little-endian numbers and byte runs into a buffer sized beforehand.
class Writer {
public:
    // The pointer is not owned and no bounds are checked: the caller must have room for everything
    // it writes.
    explicit Writer(char* at) : m_at(at) {}
    template <typename T>
    void Number(T value)
    {
        using U = typename std::make_unsigned<T>::type;
        // Shifting is done on the unsigned type, which keeps the bit pattern of negative values. A
        // qint32 of 300 (0x012C) is written as 2C 01 00 00.
        U bits = static_cast<U>(value);
        for (size_t i = 0; i < sizeof(T); ++i) {
            *m_at++ = char(bits & 0xFF);
            bits = U(bits >> 8);
        }
    }
    void Bytes(const QByteArray& bytes)
    {
        if (!bytes.isEmpty())
            std::memcpy(m_at, bytes.constData(), size_t(bytes.size()));
        m_at += bytes.size();
    }
    void Sized(const QByteArray& bytes)
    {
        Number<qint32>(bytes.size());
        Bytes(bytes);
    }
    char* At() const { return m_at; }

private:
    char* m_at;
};
} // namespace

QByteArray CreateMessagePacket(const QByteArray& contextName, MessageId id, const QByteArray& name,
                               const QByteArray& data)
{
    // These sums must match the writes below byte for byte: the buffer starts uninitialized, so a
    // sum too large would send leftover bytes and one too small would write past the end.
    const int headerSize = 4 + contextName.size() + 4 + commandMessage.size() + 4 + 2;
    const int bodySize = 8 + 4 + name.size() + 4 + data.size();
    QByteArray packet(frameSize + headerSize + bodySize, Qt::Uninitialized);
    char* const start = packet.data();
    char* const header = start + frameSize;
    char* const body = header + headerSize;
    // The parts are filled from back to front, as each checksum needs finished bytes: the body
    // first, then the header that holds the body's checksum, then the frame that holds the
    // header's.
    Writer bodyWriter(body);
    bodyWriter.Number<qint64>(id);
    bodyWriter.Sized(name);
    bodyWriter.Sized(data);
    Writer headerWriter(header);
    headerWriter.Sized(contextName);
    headerWriter.Sized(commandMessage);
    headerWriter.Number<qint32>(bodySize);
    headerWriter.Number<quint16>(Crc16(body, bodySize));
    Writer frameWriter(start);
    frameWriter.Bytes(signature);
    frameWriter.Number<qint32>(headerSize);
    frameWriter.Number<quint16>(Crc16(header, headerSize));
    return packet;
}

BodyMessage ParseBodyMessage(const QByteArray& body)
{
    BodyMessage message;
    // The id is kept even when a later field can't be parsed; it stays 0 only if the body has
    // fewer than 8 bytes or carries a 0.
    if (body.size() >= 8)
        message.id = UnpackNumber<qint64>(body.constData());
    int offset = 8;
    if (body.size() < 8 || !TakeSized(body, offset, message.name)) {
        LOG(ERROR) << "Can't parse a client name";
        return message;
    }
    if (!TakeSized(body, offset, message.data)) {
        LOG(ERROR) << "Can't parse a message";
        return message;
    }
    return message;
}

BodyStatus ParseBodyStatus(const QByteArray& body)
{
    if (body.size() < 4)
        return {};
    const qint32 count = UnpackNumber<qint32>(body.constData());
    // Each name takes at least its 4-byte length, so a count of 3 needs 16 bytes or more. This
    // rejects an absurd count before the loop starts, and the 64-bit product can't overflow.
    if (count <= 0 || 4 + 4 * qint64(count) > body.size())
        return {};
    BodyStatus names;
    int offset = 4;
    for (qint32 i = 0; i < count; ++i) {
        QByteArray name;
        if (!TakeSized(body, offset, name))
            return {};
        names.append(name);
    }
    return names;
}

BodyResult ParseBodyResult(const QByteArray& body)
{
    BodyResult result;
    if (body.size() >= 8)
        result.id = UnpackNumber<qint64>(body.constData());
    int offset = 8;
    QByteArray code;
    if (body.size() < 8 || !TakeSized(body, offset, code)) {
        LOG(ERROR) << "Can't parse an error code";
        return result;
    }
    // Until this line the code is ErrorUnknown, the struct's default, so a result whose code can't
    // be read counts as an unknown error. A description that fails to parse leaves the code found
    // here in place.
    result.code = ConvertErrorCode(code);
    QByteArray description;
    if (!TakeSized(body, offset, description)) {
        LOG(ERROR) << "Can't parse an error description";
        return result;
    }
    result.description = UpToZero(description);
    return result;
}

void PacketReader::Compact()
{
    // Moves the unread bytes to the front only once about half of the buffer has been read, so the
    // bytes moved stay in proportion to those dropped. At 1000 bytes, a position of 400 is left
    // alone and 500 triggers the move.
    if (m_pos > 0 && m_pos >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
}

void PacketReader::Append(const QByteArray& bytes)
{
    Compact();
    m_buffer += bytes;
}

void PacketReader::Consume(int count)
{
    m_pos += count;
    // Once everything is read the buffer is emptied at no copying cost. Pointers into m_buffer
    // must not be used after this call.
    if (m_pos >= m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
}

bool PacketReader::InPacket() const
{
    return m_buffer.indexOf(signature, m_pos) >= 0;
}

// Keeps no parsing progress between calls: on NeedMore the started packet stays buffered, and the
// next call reads it again from its signature. The packet argument is complete only with
// Outcome::Packet; other outcomes may leave some fields filled.
PacketReader::Outcome PacketReader::Next(Packet& packet)
{
    packet = Packet();
    const int start = m_buffer.indexOf(signature, m_pos);
    if (start < 0) {
        // Keep only what may be the beginning of a signature.
        const int keep = qMin(int(m_buffer.size() - m_pos), int(signature.size()) - 1);
        Consume(int(m_buffer.size() - m_pos) - keep);
        return Outcome::NeedMore;
    }
    Consume(start - m_pos);
    const qint64 available = m_buffer.size() - m_pos;
    if (available < frameSize)
        return Outcome::NeedMore;
    const char* frame = m_buffer.constData() + m_pos;
    packet.headerSize = UnpackNumber<qint32>(frame + 23);
    packet.headerCRC = UnpackNumber<quint16>(frame + 27);
    if (packet.headerSize < minHeaderSize) {
        // A size that is out of range can't tell where the packet ends, so only the 29 frame bytes
        // are skipped and the next call searches from there.
        Consume(frameSize);
        return Outcome::Invalid;
    }
    if (packet.headerSize > maxHeaderSize) {
        LOG(ERROR) << "Refused a packet with a header of " << packet.headerSize << " bytes";
        Consume(frameSize);
        return Outcome::Oversized;
    }
    if (available < frameSize + qint64(packet.headerSize))
        return Outcome::NeedMore;
    const quint16 headerCRC = Crc16(m_buffer.constData() + m_pos + frameSize, packet.headerSize);
    if (headerCRC != packet.headerCRC) {
        LOG(ERROR) << "Invalid header checksum " << headerCRC << " (expected: " << packet.headerCRC << ")";
        Consume(frameSize + packet.headerSize);
        return Outcome::Invalid;
    }
    const QByteArray header = m_buffer.mid(m_pos + frameSize, packet.headerSize);
    int offset = 0;
    if (!TakeSized(header, offset, packet.contextName, maxHeaderSize)) {
        LOG(ERROR) << "Can't parse a context name";
        Consume(frameSize + packet.headerSize);
        return Outcome::Invalid;
    }
    if (!TakeSized(header, offset, packet.command, maxHeaderSize)) {
        LOG(ERROR) << "Can't parse a command";
        Consume(frameSize + packet.headerSize);
        return Outcome::Invalid;
    }
    // With fewer than 6 bytes left the body size stays 0, and the check below refuses the packet.
    if (header.size() - offset >= 6) {
        packet.bodySize = UnpackNumber<qint32>(header.constData() + offset);
        packet.bodyCRC = UnpackNumber<quint16>(header.constData() + offset + 4);
    }
    if (packet.command.isEmpty() || packet.bodySize < 4) {
        Consume(frameSize + packet.headerSize);
        return Outcome::Invalid;
    }
    if (packet.bodySize > maxBodySize) {
        LOG(ERROR) << "Refused a packet with a body of " << packet.bodySize << " bytes";
        Consume(frameSize + packet.headerSize);
        return Outcome::Oversized;
    }
    // Both sizes have passed their caps, so the total is at most 29 + 4096 + 1048576 = 1052701 and
    // the casts to int below lose nothing.
    const qint64 total = frameSize + qint64(packet.headerSize) + packet.bodySize;
    if (available < total)
        return Outcome::NeedMore;
    const char* const body = m_buffer.constData() + m_pos + frameSize + packet.headerSize;
    const quint16 bodyCRC = Crc16(body, packet.bodySize);
    if (bodyCRC != packet.bodyCRC) {
        Consume(int(total));
        LOG(ERROR) << "Invalid body checksum " << bodyCRC << " (expected: " << packet.bodyCRC << ")";
        return Outcome::Invalid;
    }
    // The body is copied out before Consume, which may clear the buffer that the pointer looks
    // into.
    packet.body = QByteArray(body, packet.bodySize);
    Consume(int(total));
    return Outcome::Packet;
}

QString SocketNameFor(const QString& contextName)
{
    // The user id is part of the hashed text, so the same context name gives different users
    // different file names. Hashing also fixes the name at 40 characters without a slash, whatever
    // the context name contains.
    const QString baseServerName = serverNamePrefix + QString::number(qulonglong(::getuid()));
    return QString::fromLatin1(
        QCryptographicHash::hash((baseServerName + ":" + contextName).toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString SocketPathFor(const QString& contextName)
{
    const QString folder = PrivateSocketFolder();
    if (folder.isEmpty())
        return QString();
    const QString path = folder + "/" + SocketNameFor(contextName);
    // A local socket address holds at most 107 bytes of path.
    if (QFile::encodeName(path).size() > 107) {
        LOG(ERROR) << "The bus socket path is too long for a local socket: " << path.toStdString();
        return QString();
    }
    return path;
}

} // namespace Bazaar
} // namespace Brenic
