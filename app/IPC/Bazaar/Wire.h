// What crosses the bus's socket: the framing of a packet, its three kinds (MESSAGE, STATUS, RESULT)
// with their bodies, the socket's name, and a reader that takes packets out of a stream of bytes.
//
// A packet: the 23-byte signature, the header size (4 bytes), the header's CRC (2 bytes), the header
// (context name and command, each with a 4-byte length, then the body size and the body's CRC) and the
// body. Numbers are little-endian; every length read from the wire is checked before it is used.
#pragma once

#include "IPC/Bazaar/Bazaar.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Brenic {
namespace Bazaar {

extern const QByteArray signature;           // "<BRENIC:BAZAAR:IPC:1.0>", 23 bytes
extern const QString serverNamePrefix;       // "brenic:bazaar:ipc:1.0"
extern const QByteArray commandStatus;       // "STATUS"
extern const QByteArray commandResult;       // "RESULT"
extern const QByteArray commandMessage;      // "MESSAGE"

// The largest header and body a reader accepts; larger packets are refused unread.
constexpr qint32 maxHeaderSize = 4 * 1024;
constexpr qint32 maxBodySize = 1024 * 1024;
// The smallest valid header: three lengths and a checksum.
constexpr qint32 minHeaderSize = 14;
// The bytes before the header: signature, header size and header checksum.
constexpr int frameSize = 23 + 4 + 2;

struct Packet {
    qint32 headerSize = 0;
    quint16 headerCRC = 0;
    QByteArray contextName;
    QByteArray command;
    qint32 bodySize = 0;
    quint16 bodyCRC = 0;
    QByteArray body;
};

// The rule every reader applies: a header of at least 14 bytes, a command, a body of at least 4 bytes.
bool IsValid(const Packet& packet);

struct BodyMessage {
    MessageId id = 0;
    QByteArray name;
    QByteArray data;
};

typedef QVector<QByteArray> BodyStatus;

struct BodyResult {
    MessageId id = 0;
    ErrorCode code = ErrorUnknown;
    QString description;
};

QByteArray CreateBodyMessage(MessageId id, const QByteArray& name, const QByteArray& data);
QByteArray CreateBodyStatus(const QVector<QByteArray>& names);
QByteArray CreateBodyResult(MessageId id, const QByteArray& codeName, const QByteArray& description = QByteArray());
QByteArray CreatePacket(const QByteArray& contextName, const QByteArray& command, const QByteArray& body);
// The size of a MESSAGE body with that name and data (compared with maxBodySize by whoever takes one).
inline qint64 MessageBodySize(const QByteArray& name, const QByteArray& data)
{
    return 8 + 4 + qint64(name.size()) + 4 + qint64(data.size());
}

// The MESSAGE packet of CreatePacket(contextName, "MESSAGE", CreateBodyMessage(id, name, data)), built in
// one buffer with one copy of the data.
QByteArray CreateMessagePacket(const QByteArray& contextName, MessageId id, const QByteArray& name,
                               const QByteArray& data);

// Body parsers: a body too short for a field leaves that field and the ones after it empty (with an
// error line); lengths that are negative or run past the body count as too short.
BodyMessage ParseBodyMessage(const QByteArray& body);
BodyStatus ParseBodyStatus(const QByteArray& body);  // empty on any failure, never partial
BodyResult ParseBodyResult(const QByteArray& body);

// "OK" 0, "NOT SENT" 2, "NOT WRITTEN" 3, "NO RECIPIENT" 4; any other text (up to its first zero byte) 1.
ErrorCode ConvertErrorCode(const QByteArray& name);

// Takes packets out of the bytes of one connection as they arrive, without ever waiting: bytes before
// a signature are skipped, a packet that fails a check is consumed and the search goes on after it.
// It holds at most one packet plus what the last append brought.
class PacketReader {
public:
    enum class Outcome {
        NeedMore,   // no complete packet yet
        Packet,     // a valid packet
        Invalid,    // a packet that failed a check; its bytes are consumed
        Oversized,  // a header or body over the caps; its frame is consumed, its rest is not read
    };

    void Append(const QByteArray& bytes);
    // Reads what the source (a socket: BytesAvailable(), Read(char*, qint64)) has ready, at most the
    // limit, straight into the buffer; the count read.
    template <typename Source>
    qint64 AppendFrom(Source& source, qint64 limit);
    Outcome Next(Packet& packet);
    // Whether a packet has begun (its signature is buffered) but is not complete.
    bool InPacket() const;
    qint64 Buffered() const { return m_buffer.size() - m_pos; }

private:
    void Consume(int count);
    void Compact();

    QByteArray m_buffer;
    int m_pos = 0;
};

template <typename Source>
qint64 PacketReader::AppendFrom(Source& source, qint64 limit)
{
    const qint64 ready = qMin(source.BytesAvailable(), limit);
    if (ready <= 0)
        return 0;
    Compact();
    const int old = m_buffer.size();
    m_buffer.resize(old + int(ready));
    const qint64 got = source.Read(m_buffer.data() + old, ready);
    m_buffer.resize(old + int(qMax<qint64>(got, 0)));
    return got;
}

// The bus's socket file for a context name: the private folder of the user's bus sockets, then the
// SHA-1 (40 lower-case hexadecimal digits) of "brenic:bazaar:ipc:1.0" + uid + ":" + context name.
// Empty when no private folder is available or the path would not fit a local socket address.
QString SocketPathFor(const QString& contextName);
// The file name alone.
QString SocketNameFor(const QString& contextName);

} // namespace Bazaar
} // namespace Brenic
