// The bus's packets byte for byte: numbers, checksum, framing, the reader's checks and resynchronisation,
// the body parsers and the socket's name and folder.
#include "IPC/Bazaar/IOUtils.h"
#include "IPC/Bazaar/LocalAccess.h"
#include "IPC/Bazaar/Wire.h"
#include "support/LogCapture.h"
#include "app/IPC/Bazaar/RawWire.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Brenic::Bazaar;
using Brenic::Test::LogCapture;

namespace {
// The length is passed explicitly because packets are full of zero bytes (the high bytes of small
// lengths); building from the pointer alone would cut them at the first zero.
QByteArray Q(const RawWire::Bytes& bytes)
{
    return QByteArray(bytes.data(), int(bytes.size()));
}

// Every outcome the reader gives for the bytes, fed in chunks of the given size, up to NeedMore.
std::vector<PacketReader::Outcome> ReadAll(const QByteArray& bytes, int chunk, std::vector<Packet>* packets = nullptr)
{
    // One reader serves all chunks, since a packet or a signature may begin in one chunk and end
    // in a later one.
    PacketReader reader;
    std::vector<PacketReader::Outcome> outcomes;
    for (int i = 0; i < bytes.size(); i += chunk) {
        reader.Append(bytes.mid(i, chunk));
        Packet packet;
        PacketReader::Outcome outcome;
        // One Append can complete several packets, so Next is called until it reports NeedMore.
        // Calling it once per chunk would lose the second packet when the whole stream arrives
        // together. The closing NeedMore is not recorded, so the result holds packets and refusals
        // only.
        while ((outcome = reader.Next(packet)) != PacketReader::Outcome::NeedMore) {
            outcomes.push_back(outcome);
            if (packets && outcome == PacketReader::Outcome::Packet)
                packets->push_back(packet);
        }
    }
    return outcomes;
}

// 77 bytes: the fixed prefix of 29, a header of 24 (14 + 3 + 7) and a body of 24 (8 for the id, 4
// + 3 for the name, 4 + 5 for the data). Its initialisation reads RawWire::kSignature, which is
// ready because it is defined earlier in the same translation unit.
const QByteArray kMessage = Q(RawWire::Packet("ctx", "MESSAGE", RawWire::MessageBody(7, "bob", "hello")));
} // namespace

TEST(BusWire, NumbersAreLittleEndianOfTheirTypesWidth)
{
    EXPECT_EQ(PackNumber<qint32>(0x01020304), QByteArray::fromHex("04030201"));
    // Two's complement over all eight bytes: the lowest byte is fe and the sign fills the other
    // seven.
    EXPECT_EQ(PackNumber<qint64>(-2), QByteArray::fromHex("feffffffffffffff"));
    EXPECT_EQ(PackNumber<quint16>(0xABCD), QByteArray::fromHex("cdab"));
    // These bytes read as 0xFFFFFFFE, which is -2 only when taken as a signed 32-bit number; an
    // unsigned reading would give 4294967294.
    const QByteArray bytes = QByteArray::fromHex("feffffff");
    EXPECT_EQ(UnpackNumber<qint32>(bytes.constData()), -2);
}

TEST(BusWire, ChecksumIsCrc16X25)
{
    // The catalogued check value of CRC-16/X-25 over "123456789".
    EXPECT_EQ(Crc16("123456789"), 0x906E);
    EXPECT_EQ(RawWire::Crc("123456789"), 0x906E);
    // CalcCRC gives the checksum as it stands in a packet, low byte first: 0x906E becomes 6e 90.
    EXPECT_EQ(CalcCRC("123456789"), QByteArray::fromHex("6e90"));
    // With no bytes to fold in, the initial 0xFFFF is only complemented, so the checksum of an
    // empty input is 0.
    EXPECT_EQ(Crc16(QByteArray()), RawWire::Crc(""));
    // The same value as Qt's checksum on every length and alignment.
    QByteArray bytes;
    // Mixing in i >> 3 keeps the pattern from repeating every 256 bytes, so a block that is
    // skipped or taken twice is more likely to change the checksum.
    for (int i = 0; i < 5000; ++i)
        bytes.append(char((i * 131 + 7) ^ (i >> 3)));
    // Every length up to a few folds of 64 bytes (each remainder of the folding's 64- and 16-byte steps),
    // then long ones; both the folding and the tables alone.
    std::vector<int> lengths;
    for (int length = 0; length <= 300; ++length)
        lengths.push_back(length);
    for (int length : {1000, 1023, 4093, 4999})
        lengths.push_back(length);
    for (int offset : {0, 1, 3, 8})
        for (int length : lengths) {
            // Only length 4999 at offsets 3 and 8 is dropped here: at offset 1 it ends exactly at
            // the 5000th byte.
            if (offset + length > bytes.size())
                continue;
            // Qt's own checksum is the independent reference. Crc16 gets the slice as an array of
            // its own, while Crc16Portable reads the same bytes in place at the offset.
            const quint16 expected = qChecksum(bytes.constData() + offset, uint(length), Qt::ChecksumIso3309);
            EXPECT_EQ(Crc16(bytes.mid(offset, length)), expected) << offset << " " << length;
            EXPECT_EQ(Crc16Portable(bytes.constData() + offset, length), expected) << offset << " " << length;
        }
}

TEST(BusWire, PacketsMatchTheByteLayout)
{
    // The hello of a member named "abc": id 0, empty name, the member name as data; a 19-byte body.
    const QByteArray body = CreateBodyMessage(0, QByteArray(), "abc");
    // 8 for the id, 4 for the empty name's length, 4 + 3 for the data. The total size checked
    // below relies on this, hence the ASSERT.
    ASSERT_EQ(body.size(), 19);
    const QByteArray hello = CreatePacket("ctx", "MESSAGE", body);
    EXPECT_EQ(hello, Q(RawWire::Packet("ctx", "MESSAGE", RawWire::MessageBody(0, "", "abc"))));
    EXPECT_EQ(hello.left(23), QByteArray("<BRENIC:BAZAAR:IPC:1.0>"));
    // The header size follows the 23-byte signature. 14 is what the header takes besides its
    // names: two name lengths, the body size and a 2-byte checksum (4 + 4 + 4 + 2); 24 is 0x18.
    EXPECT_EQ(hello.mid(23, 4), QByteArray::fromHex("18000000"));  // 14 + 3 + 7
    // 29 is the part before the header: the 23-byte signature, the 4-byte header size and the
    // 2-byte header checksum.
    EXPECT_EQ(hello.size(), 29 + 24 + 19);

    // A message built in one buffer: the same bytes, for empty and long names and payloads.
    for (const QByteArray& data : {QByteArray(), QByteArray("hi"), QByteArray(3000, 'q')})
        for (const QByteArray& name : {QByteArray(), QByteArray("bob")})
            EXPECT_EQ(CreateMessagePacket("ctx", 42, name, data),
                      Q(RawWire::Packet("ctx", "MESSAGE",
                                        RawWire::MessageBody(42, name.toStdString(), data.toStdString()))))
                << name.constData() << " " << data.size();
    const QByteArray status = CreatePacket("ctx", "STATUS", CreateBodyStatus({"a", "bc"}));
    EXPECT_EQ(status, Q(RawWire::Packet("ctx", "STATUS", RawWire::Le(2, 4) + RawWire::Sized("a") + RawWire::Sized("bc"))));
    // The id -5 goes out as eight two's complement bytes, and the body ends with four zero bytes
    // after the code's name.
    const QByteArray result = CreatePacket("ctx", "RESULT", CreateBodyResult(-5, "NO RECIPIENT"));
    EXPECT_EQ(result, Q(RawWire::Packet("ctx", "RESULT", RawWire::Le(uint64_t(-5), 8) + RawWire::Sized("NO RECIPIENT") +
                                                             RawWire::Le(0, 4))));
}

TEST(BusWire, ReaderFindsPacketsWhateverTheChunksAndSkipsWhatPrecedes)
{
    // The junk ends in "<BRENIC" followed by "<" instead of ":", a signature that starts well and
    // then breaks off. The reader has to drop that start and still recognise the real signature
    // that follows.
    const QByteArray stream = "junk<<<BRENIC" + QByteArray("<") + kMessage + kMessage;
    // A chunk of 1 splits every field, 29 matches the fixed prefix, and 4096 delivers the whole
    // 168-byte stream in one Append.
    for (int chunk : {1, 2, 7, 29, 4096}) {
        std::vector<Packet> packets;
        const auto outcomes = ReadAll(stream, chunk, &packets);
        // Exactly two outcomes also means that the skipped junk is not reported as a refusal.
        ASSERT_EQ(outcomes.size(), 2u) << "chunk " << chunk;
        for (const Packet& packet : packets) {
            EXPECT_TRUE(IsValid(packet));
            EXPECT_EQ(packet.contextName, QByteArray("ctx"));
            EXPECT_EQ(packet.command, QByteArray("MESSAGE"));
            const BodyMessage message = ParseBodyMessage(packet.body);
            EXPECT_EQ(message.id, 7);
            EXPECT_EQ(message.name, QByteArray("bob"));
            EXPECT_EQ(message.data, QByteArray("hello"));
        }
    }
}

TEST(BusWire, ReaderRefusesDamagedPacketsAndResynchronises)
{
    using O = PacketReader::Outcome;
    const RawWire::Bytes sig = RawWire::kSignature;
    const RawWire::Bytes goodHeader = RawWire::Sized("ctx") + RawWire::Sized("MESSAGE");
    // Frames any header with its correct size and checksum, so that a refusal comes from the field
    // under test and not from the header checksum.
    auto framed = [&](const RawWire::Bytes& header, const RawWire::Bytes& rest) {
        return Q(sig + RawWire::Le(header.size(), 4) + RawWire::Le(RawWire::Crc(header), 2) + header + rest);
    };
    QByteArray flippedBody = kMessage;
    // Changes the last letter of the data. The header stays intact, so only the body checksum can
    // notice it.
    flippedBody[flippedBody.size() - 1] = 'X';
    QByteArray flippedHeader = kMessage;
    // Offset 5 in the header is the "t" of "ctx", after the 4-byte length and the "c". The lengths
    // stay right and only the header checksum fails.
    flippedHeader[29 + 5] = 'X';
    const RawWire::Bytes body4 = "abcd";
    // The outcome is the first one the damaged bytes must give. 13 is one below the smallest
    // header, 14 bytes with both names empty. A size that is negative as a signed 32-bit number is
    // Invalid, whereas one just over its limit, such as 4097 for the header, is Oversized.
    struct Case {
        const char* what;
        QByteArray bytes;
        O outcome;
    } cases[] = {
        {"header size 13", Q(sig + RawWire::Le(13, 4) + RawWire::Bytes(2, '\0')), O::Invalid},
        {"header size with the top bit set", Q(sig + RawWire::Le(0x80000000u, 4) + RawWire::Bytes(2, '\0')), O::Invalid},
        {"header over 4 KiB", Q(sig + RawWire::Le(4097, 4) + RawWire::Bytes(2, '\0')), O::Oversized},
        {"a changed header byte", flippedHeader, O::Invalid},
        {"a changed body byte", flippedBody, O::Invalid},
        {"body size below 4", framed(goodHeader + RawWire::Le(3, 4) + RawWire::Le(RawWire::Crc("abc"), 2), "abc"),
         O::Invalid},
        {"empty command",
         framed(RawWire::Sized("ctx") + RawWire::Sized("") + RawWire::Le(4, 4) + RawWire::Le(RawWire::Crc(body4), 2),
                body4),
         O::Invalid},
        {"negative context length", framed(RawWire::Le(0xFFFFFFFFu, 4) + RawWire::Bytes(10, 'a'), ""), O::Invalid},
        {"command length past the header",
         framed(RawWire::Sized("ctx") + RawWire::Le(1000, 4) + RawWire::Bytes(6, 'a'), ""), O::Invalid},
        {"body over 1 MiB", framed(goodHeader + RawWire::Le(1024 * 1024 + 1, 4) + RawWire::Bytes(2, '\0'), ""), O::Oversized},
        {"negative body size", framed(goodHeader + RawWire::Le(0xFFFFFFF0u, 4) + RawWire::Bytes(2, '\0'), ""), O::Invalid},
    };
    for (const Case& c : cases) {
        // Created for each case and before the reading, so that the log check below sees this
        // case's lines.
        LogCapture log;
        std::vector<Packet> packets;
        // The damaged packet, then a good one: the good one is still found.
        const auto outcomes = ReadAll(c.bytes + kMessage, 5, &packets);
        // Only the first and the last outcome are fixed; how many refusals the damaged bytes give
        // in between is left open.
        ASSERT_GE(outcomes.size(), 2u) << c.what;
        EXPECT_EQ(outcomes.front(), c.outcome) << c.what;
        EXPECT_EQ(outcomes.back(), O::Packet) << c.what;
        ASSERT_EQ(packets.size(), 1u) << c.what;
        EXPECT_EQ(ParseBodyMessage(packets.back().body).data, QByteArray("hello")) << c.what;
        if (c.bytes == flippedBody) {
            EXPECT_TRUE(log.Has("Invalid body checksum ", "(expected: "));
        }
    }
}

TEST(BusWire, ReaderHoldsATruncatedPacketAndNoMoreThanASignatureOfJunk)
{
    PacketReader reader;
    // 76 of the 77 bytes: the header is complete and the body lacks its last byte, so the reader
    // waits and reports itself inside a packet.
    reader.Append(kMessage.left(kMessage.size() - 1));
    Packet packet;
    EXPECT_EQ(reader.Next(packet), PacketReader::Outcome::NeedMore);
    EXPECT_TRUE(reader.InPacket());
    reader.Append(kMessage.right(1));
    EXPECT_EQ(reader.Next(packet), PacketReader::Outcome::Packet);
    EXPECT_FALSE(reader.InPacket());

    PacketReader junk;
    for (int i = 0; i < 1000; ++i) {
        junk.Append(QByteArray(1000, 'x'));
        EXPECT_EQ(junk.Next(packet), PacketReader::Outcome::NeedMore);
    }
    // After a million junk bytes no more than 22 may remain, the longest tail that could still be
    // the start of a 23-byte signature. This bounds the memory a stream without packets can take.
    EXPECT_LT(junk.Buffered(), 23);
    EXPECT_FALSE(junk.InPacket());
}

TEST(BusWire, BodyParsersRefuseLengthsThatDoNotFit)
{
    // The name length reads as -1 when signed; the parser must leave the name empty rather than
    // use it.
    EXPECT_EQ(ParseBodyMessage(Q(RawWire::Le(3, 8) + RawWire::Le(0xFFFFFFFFu, 4) + "abc")).name, QByteArray());
    // The name fits, but the data claims 10 bytes and none follow. What was read before the bad
    // length is kept, and only the data stays empty.
    const BodyMessage shortData = ParseBodyMessage(Q(RawWire::Le(3, 8) + RawWire::Sized("n") + RawWire::Le(10, 4)));
    EXPECT_EQ(shortData.id, 3);
    EXPECT_EQ(shortData.name, QByteArray("n"));
    EXPECT_EQ(shortData.data, QByteArray());

    EXPECT_EQ(ParseBodyStatus(Q(RawWire::Le(2, 4) + RawWire::Sized("a") + RawWire::Sized("b"))),
              (BodyStatus{"a", "b"}));
    // In turn: a count of zero, a count of -1, a count of 2^30 with two names present, a second
    // name claiming 9 bytes where one is left, and a body too short for the count itself. The
    // status parser gives all names or none: the "a" that fits in the fourth body is not returned.
    for (const RawWire::Bytes& bad : {RawWire::Le(0, 4), RawWire::Le(0xFFFFFFFFu, 4) + RawWire::Sized("a"),
                                      RawWire::Le(0x40000000u, 4) + RawWire::Sized("a") + RawWire::Sized("b"),
                                      RawWire::Le(2, 4) + RawWire::Sized("a") + RawWire::Le(9, 4) + "b",
                                      RawWire::Bytes("ab")})
        EXPECT_TRUE(ParseBodyStatus(Q(bad)).isEmpty());

    const BodyResult ok = ParseBodyResult(CreateBodyResult(9, "OK"));
    EXPECT_EQ(ok.id, 9);
    EXPECT_EQ(ok.code, NoError);
    EXPECT_EQ(ParseBodyResult(CreateBodyResult(9, "NO RECIPIENT")).code, ErrorNoRecipient);
    // Names match whole and by letter case, so "ok" and "NOT SENT!" are both unknown.
    for (const char* name : {"UNKNOWN", "ok", "", "NOT SENT!"})
        EXPECT_EQ(ConvertErrorCode(name), ErrorUnknown) << name;
    // The name ends at the first zero byte: of these 16 bytes only the 11 of "NOT WRITTEN" count.
    EXPECT_EQ(ConvertErrorCode(QByteArray("NOT WRITTEN\0junk", 16)), ErrorNotWritten);
    EXPECT_EQ(GetErrorString(ErrorUnknown), "UNKNOWN");
    EXPECT_EQ(GetErrorString(ErrorCode(7)), "UNKNOWN");
    EXPECT_EQ(GetErrorString(ErrorNotSent), "NOT SENT");
}

TEST(BusWire, SocketNameHashesUidAndContextIntoAPrivateFolder)
{
    const QString name = SocketNameFor("Brenic");
    // No separator stands between the fixed text and the uid: for uid 1000 the hashed text is
    // "brenic:bazaar:ipc:1.01000:Brenic". Every program on the bus has to compute the same name to
    // find the socket, so a change here separates it from the others.
    EXPECT_EQ(name, QString::fromLatin1(QCryptographicHash::hash(
                                            ("brenic:bazaar:ipc:1.0" + QString::number(::getuid()) + ":Brenic").toUtf8(),
                                            QCryptographicHash::Sha1)
                                            .toHex()));
    EXPECT_EQ(name.size(), 40);
    EXPECT_EQ(name, name.toLower());
    EXPECT_NE(SocketNameFor("Brenid"), name);

    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The variable belongs to the whole process, so its value is put back at the end. The checks
    // in between are EXPECTs, which do not leave the test before that.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(SocketPathFor("Brenic"), QDir(runtime.path()).absolutePath() + "/" + name);
    // A runtime folder others may enter is not used: the bus takes its own folder under the temporary one.
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0777);
    const QString fallback = QDir(QDir::tempPath()).absolutePath() + "/brenic-bazaar-" + QString::number(::getuid());
    EXPECT_EQ(SocketPathFor("Brenic"), fallback + "/" + name);
    // The fallback has to pass the same check that the runtime folder fails since its mode became
    // 0777.
    EXPECT_TRUE(IsPrivateFolder(fallback, ::getuid()));
    EXPECT_FALSE(IsPrivateFolder(runtime.path(), ::getuid()));
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(BusWire, AFolderThatIsALinkOrSharedIsNotPrivate)
{
    QTemporaryDir dir;
    const QString real = dir.path() + "/real";
    ASSERT_TRUE(QDir().mkdir(real));
    ::chmod(QFile::encodeName(real).constData(), 0700);
    EXPECT_TRUE(IsPrivateFolder(real, ::getuid()));
    ASSERT_TRUE(QFile::link(real, dir.path() + "/link"));
    // The link is refused although the folder it points to has just passed, so the check looks at
    // the path itself and not at its target.
    EXPECT_FALSE(IsPrivateFolder(dir.path() + "/link", ::getuid()));
    // The mode is still right here; only the expected owner differs.
    EXPECT_FALSE(IsPrivateFolder(real, ::getuid() + 1));
    ::chmod(QFile::encodeName(real).constData(), 0750);
    // 0750 gives the group reading and entering but no writing, and that is already too much.
    EXPECT_FALSE(IsPrivateFolder(real, ::getuid()));
}
