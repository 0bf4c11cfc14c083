// A bus context inside the test process: hosting alone, listeners, the registry of names in use, the
// flag that forbids hosting, and a shutdown that ends while a peer holds a packet half sent.
#include "IPC/Bazaar/Bazaar.h"
#include "IPC/Bazaar/Wire.h"
#include "app/IPC/Bazaar/RawWire.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Brenic::Bazaar;
using Brenic::Test::LogCapture;
using Brenic::Test::WaitUntil;

namespace {

class Recorder : public Listener {
public:
    void OnMessage(const QString& from, const QByteArray& what) override { messages << from + ":" + what; }
    void OnResult(MessageId msgId, ErrorCode errorCode, const QString&) override
    {
        results << QString("%1:%2").arg(msgId).arg(GetErrorString(errorCode));
    }
    void OnNewMember(const QString& who) override { joined << who; }
    void OnMemberQuit(const QString& who) override { quit << who; }
    QStringList messages, results, joined, quit;
};

class ContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_name = "test-context-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }
    QTemporaryDir m_runtime;
    QByteArray m_saved;
    QString m_name;
};

} // namespace

TEST_F(ContextTest, TheFirstContextHostsAloneAndHearsItsOwnMessagesToAll)
{
    auto recorder = std::make_shared<Recorder>();
    Context context(m_name, "solo", recorder);
    ASSERT_TRUE(context.WaitMember("solo", 20000));
    EXPECT_EQ(context.Members(), QStringList{"solo"});
    // Listeners hear of the member from the event loop, when it is next about to wait.
    EXPECT_TRUE(WaitUntil([&] { return !recorder->joined.isEmpty(); }));
    EXPECT_EQ(recorder->joined, QStringList{"solo"});
    EXPECT_TRUE(QFile::exists(context.SocketPath()));

    const MessageId first = context.Say("to all");
    const MessageId second = context.Say("nobody", "lost");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    ASSERT_TRUE(context.WaitForAllMessagesSent(20000));
    EXPECT_EQ(recorder->messages, QStringList{"solo:to all"});
    EXPECT_EQ(recorder->results, (QStringList{"1:OK", "2:NO RECIPIENT"}));
    // A listener that is gone is skipped and nothing else changes.
    recorder.reset();
    context.Say("again");
    EXPECT_TRUE(context.WaitForAllMessagesSent(20000));
}

TEST_F(ContextTest, ASecondContextWithAPairInUseNeverConnectsAndLeavesThePairTaken)
{
    Context first(m_name, "twin");
    ASSERT_TRUE(first.WaitMember("twin", 20000));
    {
        LogCapture log;
        Context second(m_name, "twin");
        EXPECT_TRUE(log.Has("The context name " + m_name.toStdString() + " is already in use with the client name twin"));
        EXPECT_TRUE(second.Members().isEmpty());
        EXPECT_EQ(second.Say("x"), 0);
        EXPECT_FALSE(second.HasMember("twin"));
        EXPECT_TRUE(second.WaitForAllMessagesSent(0));
    }
    // The refused one's end did not free the pair of the one that holds it.
    LogCapture log;
    Context third(m_name, "twin");
    EXPECT_TRUE(log.Has("is already in use with the client name twin"));
}

TEST_F(ContextTest, AContextThatMayNotHostStaysOffTheBusWithItsMessagesQueued)
{
    LogCapture log;
    Context context(m_name, "guest", nullptr, Context::NoServer);
    ASSERT_TRUE(WaitUntil([&] { return log.Has("Can't connect to a server and the NO SERVER flag is set (guest): 0"); }));
    context.Say("waiting");
    EXPECT_FALSE(context.WaitForAllMessagesSentIgnoringResults(0));
    EXPECT_TRUE(context.Members().isEmpty());
    EXPECT_FALSE(QFile::exists(context.SocketPath()));
}

TEST_F(ContextTest, DestroyingTheHostEndsWhileAPeerHoldsAPacketHalfSent)
{
    auto context = std::make_unique<Context>(m_name, "host");
    ASSERT_TRUE(context->WaitMember("host", 20000));
    QLocalSocket peer;
    peer.connectToServer(context->SocketPath());
    ASSERT_TRUE(peer.waitForConnected(5000));
    const RawWire::Bytes hello = RawWire::Packet("c", "MESSAGE", RawWire::MessageBody(0, "", "peer"));
    peer.write(hello.data(), qint64(hello.size()));
    ASSERT_TRUE(context->WaitMember("peer", 20000));
    const RawWire::Bytes half = RawWire::Packet("c", "MESSAGE", RawWire::MessageBody(1, "host", "cut")).substr(0, 40);
    peer.write(half.data(), qint64(half.size()));
    peer.flush();
    const QString path = context->SocketPath();
    context.reset();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(WaitUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
}

TEST_F(ContextTest, AListenerMaySayAndWaitForItsResultInsideItsCall)
{
    // The member's listener answers from inside OnMessage and waits there for the answer's result: the
    // bus's own events keep being processed by the wait, on this one thread, and the host hears it all.
    class Answerer : public Recorder {
    public:
        Context* context = nullptr;
        bool waited = false;
        void OnMessage(const QString& from, const QByteArray& what) override
        {
            Recorder::OnMessage(from, what);
            context->Say(from, "re: " + what);
            waited = context->WaitForAllMessagesSent(20000);
        }
    };
    auto hostRecorder = std::make_shared<Recorder>();
    Context host(m_name, "host", hostRecorder);
    ASSERT_TRUE(host.WaitMember("host", 20000));
    auto answerer = std::make_shared<Answerer>();
    Context member(m_name, "member", answerer);
    answerer->context = &member;
    ASSERT_TRUE(host.WaitMember("member", 20000));

    for (const QByteArray& what : {QByteArray("one"), QByteArray(5000, 'x'), QByteArray("three")})
        host.Say("member", what);
    ASSERT_TRUE(WaitUntil([&] { return hostRecorder->messages.size() == 3; }));
    EXPECT_TRUE(answerer->waited);
    EXPECT_EQ(answerer->messages, (QStringList{"host:one", "host:" + QString(5000, 'x'), "host:three"}));
    EXPECT_EQ(hostRecorder->messages, (QStringList{"member:re: one", "member:re: " + QString(5000, 'x'),
                                                   "member:re: three"}));
    EXPECT_EQ(answerer->results, (QStringList{"1:OK", "2:OK", "3:OK"}));
    ASSERT_TRUE(host.WaitForAllMessagesSent(20000));
    EXPECT_EQ(hostRecorder->results, (QStringList{"1:OK", "2:OK", "3:OK"}));
}

TEST_F(ContextTest, TheHostsOwnMemberIsHeldToTheSizeLimitLikeAnyOther)
{
    // The host's own member hands its messages to its server in memory; one over the body limit still
    // closes that member's connection, as it would for a member on a socket, and reaches nobody.
    auto hostRecorder = std::make_shared<Recorder>();
    Context host(m_name, "host", hostRecorder);
    ASSERT_TRUE(host.WaitMember("host", 20000));
    auto memberRecorder = std::make_shared<Recorder>();
    Context member(m_name, "member", memberRecorder);
    ASSERT_TRUE(host.WaitMember("member", 20000));

    host.Say("member", "fits");
    ASSERT_TRUE(WaitUntil([&] { return memberRecorder->messages.size() == 1; }));
    LogCapture log(google::GLOG_ERROR);
    host.Say("member", QByteArray(maxBodySize, 'x'));
    ASSERT_TRUE(WaitUntil([&] { return log.Has("Closed the connection of \"host\"", "over the size limits"); }));
    EXPECT_TRUE(log.Has("Refused a packet with a body of"));
    EXPECT_EQ(memberRecorder->messages, QStringList{"host:fits"});
}
