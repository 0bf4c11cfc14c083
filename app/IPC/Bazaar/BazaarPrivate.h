// The implementation of a bus context: the context's own state, the client worker and, while the
// process hosts the bus, the server worker, all on the context's thread. Nothing here waits on a peer:
// every connection's bytes are read as they come and taken apart by a PacketReader, under a time limit
// per packet, and writes never wait either.
#pragma once

#include "IPC/Bazaar/Bazaar.h"
#include "IPC/Bazaar/Wire.h"
#include "core/LocalServer.h"
#include "core/LocalSocket.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QReadWriteLock>
#include <QTimer>
#include <QVector>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace Brenic {
namespace Bazaar {

// How long a begun packet, or the greeting of a new connection, may take to arrive whole before that
// connection is dropped. Tests shorten it to see a stalled peer dropped.
int StallLimitMs();
void SetStallLimitMsForTest(int ms);

// Milliseconds of a steady clock.
qint64 SteadyNowMs();

// Writes a packet to a connected socket on the socket's own thread, without waiting: what the kernel
// does not take at once waits in the socket's buffer, in order. Returns whether the socket took it.
bool WritePacket(Core::LocalSocket* socket, const QByteArray& packet);

// The longest member name the server registers.
constexpr int maxMemberNameSize = 256;

class Context::Impl : public QObject {
    Q_OBJECT
public:
    class ClientWorker;
    class ServerWorker;

    struct OutgoingMessage {
        MessageId id = 0;
        QByteArray recipient;
        QByteArray data;
    };

    // What the host's own member and its server hand each other while they are linked (see
    // ClientWorker::LinkServer): the content of a packet, without its bytes.
    struct LinkedPacket {
        enum class Kind { Status, Message, Result };
        Kind kind = Kind::Message;
        BodyStatus members;   // Status
        QByteArray name;      // Message: the sender
        QByteArray data;      // Message
        BodyResult result;    // Result
    };

    Impl(Context* owner, const QString& contextName, const QString& memberName, int flags);
    ~Impl() override;

    void InitClient();
    void InitServer();
    void InitServerAndDeferStatus();
    void Cleanup();
    // Connects BeforeSleep to the thread's event loop once; false when the thread has no dispatcher.
    bool HookEventLoop();
    // Each time the thread's event loop is about to wait: the client worker delivers what it has for
    // the context, then the server worker writes the results it holds (in this order, so that the
    // server sees what the deliveries wrote).
    void BeforeSleep();
    template <typename F>
    void ForAllListeners(F function);
    QPair<QString, QString> GetContextAndClientPair() const;

    Context* owner;
    const int flags;
    const QByteArray contextName;
    const QByteArray memberName;
    const QString socketPath;
    std::atomic<bool> closing{false};
    QVector<std::weak_ptr<Listener>> listeners;
    QPointer<ClientWorker> clientWorker;
    std::atomic<qint64> lastConnectionTime{0};
    std::atomic<int> sendingDelay{0};
    QPointer<ServerWorker> serverWorker;
    std::atomic<qint64> listeningTime{0};
    std::atomic<int> statusDelay{0};
    // Whether this context holds its pair in the process's registry.
    bool registered = false;
    // Rounds of a failed connection and a failed attempt at hosting since the last connection.
    int failedRounds = 0;
    bool hookedEventLoop = false;

signals:
    void ReadyForClient();
    void ReadyForServer();
    void ReadyForSending();
};

class Context::Impl::ClientWorker : public QObject {
    Q_OBJECT
public:
    explicit ClientWorker(Impl* owner);
    ~ClientWorker() override;

    // Any thread.
    MessageId PostMessage(const QString& recipient, const QByteArray& data);
    bool HasOutgoingMessages() const;
    QVector<QByteArray> Members() const;
    bool HasMember(const QString& name) const;
    void CancelMessagaesWithoutRecipient();
    // Whether results of written messages are still to come.
    bool HasOutstandingResults() const;
    // The context has passed a result of the message to its listeners.
    void ResultDelivered(MessageId id);

    // The host's own member and its server, on one thread, pass what their packets hold in memory once
    // the server has registered the member: the connection's socket stays open, silent, and still tells
    // when either end goes. Linking succeeds only while the worker awaits its first STATUS; unlinking
    // drops nothing.
    bool LinkServer(ServerWorker* server);
    void UnlinkServer();
    // What the linked server sends. Taken in at once while the worker is active (which only queues
    // events for the context or updates the members, so it may happen inside the worker's own write);
    // during the greeting, in order from the event loop.
    void FromLinkedServer(LinkedPacket packet);
    // Whether the worker has packets or signals waiting for the next pass of the event loop.
    bool HasWorkPending() const;
    // Emits what the worker has to tell the context (see Post): from its zero-time timer, or earlier,
    // when the thread's event loop is about to wait (which spares the loop a pass for the timer).
    void DeliverEvents();

public slots:
    void Connect();
    void SendOutgoingMessages();
    // Drops the connection without telling anyone; the context is going.
    void Shutdown();

signals:
    void BeforeConnected();
    void Connected();
    void NotConnected();
    void Disconnected();
    void MembersChanged(const QStringList& newMembers, const QStringList& oldMembers);
    void GotMessage(const QString& from, const QByteArray& what);
    void GotResult(Brenic::Bazaar::MessageId msgId, Brenic::Bazaar::ErrorCode errorCode,
                   const QString& errorDescription);
    void Error(const QString& errorInfo);

private:
    enum class Phase { Idle, Connecting, Greeting, Active };

    void OnConnected();
    void ReadIncomingMessages();
    void TakeApartIncoming();
    void TakeInLinked();
    void HandlePacket(PacketReader::Outcome outcome, const Packet& packet);
    void HandleStatus(const BodyStatus& members, const QByteArray& command);
    void HandleLinked(const LinkedPacket& packet);
    void UpdateMembers(const BodyStatus& members);
    void FailAttempt();
    void DropConnection();
    void Report(const QString& errorInfo);
    void Fail(const QString& errorInfo);
    // What the worker tells the context leaves it as its signals, emitted later from the event loop
    // (never inside the worker's own reading or writing) in the order it happened. A zero-time timer
    // carries them, which spares the wake-up that a queued signal posts to the thread's own loop.
    void Post(std::function<void()> event);

    Impl* const m_owner;
    Core::LocalSocket* m_socket = nullptr;
    PacketReader m_reader;
    Phase m_phase = Phase::Idle;
    QTimer* m_attemptTimer;
    QTimer* m_stallTimer;
    QTimer* m_deliveryTimer;
    std::deque<std::function<void()>> m_events;
    QPointer<ServerWorker> m_linkedServer;
    QTimer* m_linkTimer;
    std::deque<LinkedPacket> m_linkedIn;

    QVector<OutgoingMessage> m_queue;
    mutable QMutex m_queueLock;
    MessageId m_counter = 0;
    // Results still to come per written message: one, or for a message to all one per member.
    QHash<MessageId, int> m_awaiting;
    mutable QMutex m_awaitingLock;

    QVector<QByteArray> m_members;
    mutable QReadWriteLock m_membersLock;
};

class Context::Impl::ServerWorker : public QObject {
    Q_OBJECT
public:
    explicit ServerWorker(Impl* owner);
    ~ServerWorker() override;

public slots:
    void Listen();
    void SendStatus();
    // Writes the held results unless the context's own member still has work for this pass.
    void WriteHeldResults();
    // Closes the server and every connection and gives up the bus; the context is going.
    void Shutdown();

public:
    // A message the linked client of the same context says (see ClientWorker::LinkServer), routed at
    // once unless this worker is routing already; its sender is the linked connection's member.
    void FromLinkedClient(const QByteArray& recipient, const QByteArray& data, MessageId id);
    void UnlinkClient();

signals:
    void Ready();
    void Error();

private:
    struct Connection {
        PacketReader reader;
        QByteArray name;
        bool registered = false;
        QTimer* stallTimer = nullptr;
        // RESULT packets not yet written (see HoldResult).
        QByteArray heldResults;
    };

    void AddClient(Core::LocalSocket* socket);
    void ReadClient(Core::LocalSocket* socket);
    // Takes the packets buffered for the connection apart; false when the connection was dropped.
    bool TakeApart(Core::LocalSocket* socket);
    void WatchStall(Core::LocalSocket* socket);
    bool Send(Core::LocalSocket* socket, const QByteArray& packet);
    // A RESULT for a member on a socket waits until this thread has nothing of the bus's left to do
    // before it would sleep (at most a few passes of the event loop), or until something else goes to
    // that member: a result and the answer that the host's own member says at once then reach the
    // member in one write, which wakes it once instead of twice.
    void HoldResult(Core::LocalSocket* socket, const QByteArray& packet);
    void ForgetLink(Core::LocalSocket* socket);
    void Register(Core::LocalSocket* socket, Connection& connection, const Packet& hello);
    void DropClient(Core::LocalSocket* socket);
    void RemoveDisconnectedClients();
    void SendMessage(const QByteArray& sender, const QByteArray& recipient, const QByteArray& data, MessageId id);
    void DeliverTo(const QByteArray& sender, const QByteArray& recipient, const QByteArray& data, MessageId id);
    void SendResult(Core::LocalSocket* socket, MessageId id, const QByteArray& codeName);
    // Whether the socket is the linked member's, whose packets go in memory.
    bool IsLinked(Core::LocalSocket* socket) const { return socket && socket == m_linkedSocket && m_linkedClient; }
    void RouteLinked();

    Impl* const m_owner;
    Core::LocalServer* m_server = nullptr;
    // The lock on "<socket path>.lock" that makes this worker the bus's only host; -1 when not held.
    int m_lockFd = -1;
    QMap<QByteArray, QPointer<Core::LocalSocket>> m_clients;
    std::map<Core::LocalSocket*, std::unique_ptr<Connection>> m_connections;
    // The server side of the host's own member's connection while the two are linked.
    Core::LocalSocket* m_linkedSocket = nullptr;
    QPointer<ClientWorker> m_linkedClient;
    QTimer* m_linkTimer;
    std::deque<OutgoingMessage> m_linkedIn;
    // Whether results may be held: the thread's event loop says when it is about to sleep.
    bool m_holdResults = false;
    int m_heldPasses = 0;
    bool m_routingLinked = false;
};

template <typename F>
void Context::Impl::ForAllListeners(F function)
{
    for (int i = 0; i < listeners.size();) {
        if (std::shared_ptr<Listener> listener = listeners[i].lock()) {
            function(listener);
            ++i;
        } else {
            listeners.remove(i);
        }
    }
}

} // namespace Bazaar
} // namespace Brenic
