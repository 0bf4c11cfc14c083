/*
 * Runs a member's end of a bus connection as a state machine: Connecting until the socket opens,
 * Greeting once the hello goes out, Active from the first STATUS on, Idle after a shutdown.
 * Packets come from the socket through the PacketReader or, when the server end is in this same
 * process, as LinkedPackets in memory; both ways end in HandleStatus or in posted events. Posted
 * events are delivered from a zero timer, not in the middle of packet handling. PostMessage only
 * queues; SendOutgoingMessages empties the queue once the phase is Active.
 */
#include "IPC/Bazaar/BazaarPrivate.h"
#include "IPC/Bazaar/LocalAccess.h"

#include <glog/logging.h>

namespace Brenic {
namespace Bazaar {

namespace {
constexpr int connectLimitMs = 3000;
constexpr qint64 readChunk = 64 * 1024;

// A name ends at its first null byte: "ab\0cd" becomes "ab", and bytes without one are decoded
// whole.
QString Decoded(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}
} // namespace

Context::Impl::ClientWorker::ClientWorker(Impl* owner)
    : m_owner(owner), m_attemptTimer(new QTimer(this)), m_stallTimer(new QTimer(this)),
      m_deliveryTimer(new QTimer(this)), m_linkTimer(new QTimer(this))
{
    m_linkTimer->setSingleShot(true);
    m_linkTimer->setInterval(0);
    connect(m_linkTimer, &QTimer::timeout, this, &ClientWorker::TakeInLinked);
    m_deliveryTimer->setSingleShot(true);
    m_deliveryTimer->setInterval(0);
    connect(m_deliveryTimer, &QTimer::timeout, this, &ClientWorker::DeliverEvents);
    m_attemptTimer->setSingleShot(true);
    m_stallTimer->setSingleShot(true);
    connect(m_attemptTimer, &QTimer::timeout, this, &ClientWorker::FailAttempt);
    // One timer serves two waits, told apart by the phase: for the first STATUS, and for the rest
    // of a packet that has begun. Firing in Active between packets does nothing.
    connect(m_stallTimer, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::Greeting)
            Fail("Can't read the first status message from the server");
        else if (m_phase == Phase::Active && m_reader.InPacket())
            Fail("Can't read a packet");
    });
}

Context::Impl::ClientWorker::~ClientWorker()
{
    Shutdown();
}

void Context::Impl::ClientWorker::Shutdown()
{
    // The server end is told first, so that it keeps no pointer to this worker. UnlinkClient does
    // not call back, so the two ends can't recurse.
    if (m_linkedServer) {
        m_linkedServer->UnlinkClient();
        m_linkedServer = nullptr;
    }
    m_linkTimer->stop();
    m_linkedIn.clear();
    m_attemptTimer->stop();
    m_stallTimer->stop();
    if (m_socket) {
        // Signals are cut before Abort, or a Disconnected from it would re-enter DropConnection.
        // The object goes by deleteLater because Shutdown may be running inside one of this
        // socket's own signals.
        m_socket->disconnect(this);
        m_socket->Abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_phase = Phase::Idle;
}

void Context::Impl::ClientWorker::Connect()
{
    if (m_owner->closing)
        return;
    // A second call starts over: the old socket is given up without a Disconnected event, and a
    // fresh reader forgets any partial packet of the old stream.
    Shutdown();
    m_reader = PacketReader();
    m_phase = Phase::Connecting;
    m_socket = new Core::LocalSocket(this);
    Core::LocalSocket* socket = m_socket;
    connect(socket, &Core::LocalSocket::Connected, this, &ClientWorker::OnConnected);
    connect(socket, &Core::LocalSocket::Disconnected, this, [this] {
        if (m_phase == Phase::Connecting)
            FailAttempt();
        else
            DropConnection();
    });
    connect(socket, &Core::LocalSocket::ErrorOccurred, this, [this, socket](int) {
        if (socket != m_socket)
            return;
        if (m_phase == Phase::Connecting)
            FailAttempt();
        else if (!socket->IsConnected())
            DropConnection();
    });
    connect(socket, &Core::LocalSocket::ReadyRead, this, &ClientWorker::ReadIncomingMessages);
    m_attemptTimer->start(connectLimitMs);
    socket->ConnectToPath(m_owner->socketPath);
}

void Context::Impl::ClientWorker::FailAttempt()
{
    // The timer, a disconnect and an error may all report the same failure; the first one leaves
    // Connecting, so NotConnected is posted once per attempt.
    if (m_phase != Phase::Connecting)
        return;
    Shutdown();
    Post([this] { emit NotConnected(); });
}

void Context::Impl::ClientWorker::DropConnection()
{
    if (!m_socket)
        return;
    Shutdown();
    {
        // What was written to the lost server earns no results any more.
        QMutexLocker lock(&m_awaitingLock);
        m_awaiting.clear();
    }
    Post([this] { emit Disconnected(); });
}

void Context::Impl::ClientWorker::Report(const QString& errorInfo)
{
    Post([this, errorInfo] { emit Error(errorInfo); });
}

void Context::Impl::ClientWorker::Fail(const QString& errorInfo)
{
    // Posted before the drop so that listeners get Error ahead of Disconnected.
    Report(errorInfo);
    DropConnection();
}

void Context::Impl::ClientWorker::Post(std::function<void()> event)
{
    m_events.push_back(std::move(event));
    if (!m_deliveryTimer->isActive())
        m_deliveryTimer->start();
}

void Context::Impl::ClientWorker::DeliverEvents()
{
    // One at a time from the front: a listener that runs a nested event loop (a wait) goes on with the
    // events after its own, in order, and one that ends the context stops the delivery.
    const QPointer<ClientWorker> self(this);
    while (self && !m_events.empty()) {
        // Taken off the queue before the call, so a nested delivery doesn't run it again, and kept
        // in a local, so it outlives the worker if the listener deletes it.
        const std::function<void()> event = std::move(m_events.front());
        m_events.pop_front();
        event();
    }
    if (self && m_events.empty())
        m_deliveryTimer->stop();
}

void Context::Impl::ClientWorker::OnConnected()
{
    if (m_phase != Phase::Connecting || !m_socket)
        return;
    m_attemptTimer->stop();
    uid_t peer = 0;
    // The server's user id is checked before a byte is written to it. A refusal goes through Fail,
    // so listeners get Error and Disconnected, not NotConnected.
    if (!PeerAllowed(m_socket->Descriptor(), CheckingEnd::Client, &peer)) {
        Fail(QString("The bus server runs under another user id (%1); the connection is refused").arg(peer));
        return;
    }
    m_phase = Phase::Greeting;
    emit BeforeConnected();
    // The hello is an ordinary message packet with id 0, no recipient and the member's name as its
    // data; ServerWorker::Register takes the name from there.
    const QByteArray hello =
        CreatePacket(m_owner->contextName, commandMessage, CreateBodyMessage(0, QByteArray(), m_owner->memberName));
    WritePacket(m_socket, hello);
    m_stallTimer->start(StallLimitMs());
    // Bytes that came in while the phase was still Connecting were left in the socket by the phase
    // check in ReadIncomingMessages, so they are looked for here.
    ReadIncomingMessages();
}

void Context::Impl::ClientWorker::ReadIncomingMessages()
{
    while (m_socket && (m_phase == Phase::Greeting || m_phase == Phase::Active) && m_socket->BytesAvailable() > 0) {
        if (m_reader.AppendFrom(*m_socket, readChunk) <= 0)
            break;
        TakeApartIncoming();
    }
}

bool Context::Impl::ClientWorker::LinkServer(ServerWorker* server)
{
    // Linking is possible only before anything was received: with bytes of a socket packet already
    // in the reader, packets passed in memory could overtake it.
    if (!m_socket || m_phase != Phase::Greeting || m_reader.Buffered() > 0)
        return false;
    m_linkedServer = server;
    return true;
}

void Context::Impl::ClientWorker::UnlinkServer()
{
    m_linkedServer = nullptr;
}

void Context::Impl::ClientWorker::FromLinkedServer(LinkedPacket packet)
{
    if (!m_socket || !(m_phase == Phase::Greeting || m_phase == Phase::Active))
        return;
    // An Active client with nothing waiting takes the packet at once. In Greeting it is put off,
    // since the first STATUS makes HandleStatus send the queued messages, which would call into
    // the server while it is still handing out that STATUS. Packets already waiting put it off
    // too, to keep the order.
    if (m_phase == Phase::Active && m_linkedIn.empty()) {
        HandleLinked(packet);
        return;
    }
    m_linkedIn.push_back(std::move(packet));
    if (!m_linkTimer->isActive())
        m_linkTimer->start();
}

void Context::Impl::ClientWorker::TakeInLinked()
{
    while (m_socket && (m_phase == Phase::Greeting || m_phase == Phase::Active) && !m_linkedIn.empty()) {
        const LinkedPacket packet = std::move(m_linkedIn.front());
        m_linkedIn.pop_front();
        HandleLinked(packet);
    }
}

void Context::Impl::ClientWorker::HandleLinked(const LinkedPacket& packet)
{
    switch (packet.kind) {
    case LinkedPacket::Kind::Status:
        HandleStatus(packet.members, commandStatus);
        break;
    case LinkedPacket::Kind::Message:
        if (m_phase == Phase::Greeting)
            return Fail(QString("Expected ") + QString::fromLatin1(commandStatus) + " got " +
                        QString::fromLatin1(commandMessage));
        Post([this, from = Decoded(packet.name), data = packet.data] { emit GotMessage(from, data); });
        break;
    case LinkedPacket::Kind::Result:
        if (m_phase == Phase::Greeting)
            return Fail(QString("Expected ") + QString::fromLatin1(commandStatus) + " got " +
                        QString::fromLatin1(commandResult));
        Post([this, result = packet.result] { emit GotResult(result.id, result.code, result.description); });
        break;
    }
}

bool Context::Impl::ClientWorker::HasWorkPending() const
{
    // ServerWorker::WriteHeldResults asks this to put off its write for a few passes while the
    // client still has packets or events to take in.
    return m_linkTimer->isActive() || m_deliveryTimer->isActive();
}

void Context::Impl::ClientWorker::TakeApartIncoming()
{
    Packet packet;
    PacketReader::Outcome outcome;
    while (m_socket && (m_phase == Phase::Greeting || m_phase == Phase::Active) &&
           (outcome = m_reader.Next(packet)) != PacketReader::Outcome::NeedMore)
        HandlePacket(outcome, packet);
    if (m_socket && m_phase == Phase::Active) {
        // A running timer is not restarted, so a packet that trickles in byte by byte gains no
        // extra time.
        if (!m_reader.InPacket())
            m_stallTimer->stop();
        else if (!m_stallTimer->isActive())
            m_stallTimer->start(StallLimitMs());
    }
}

void Context::Impl::ClientWorker::HandlePacket(PacketReader::Outcome outcome, const Packet& packet)
{
    // In Greeting an unreadable packet ends the connection; in Active it is reported and reading
    // goes on with the next one.
    const bool valid = outcome == PacketReader::Outcome::Packet && IsValid(packet);
    if (m_phase == Phase::Greeting) {
        if (!valid)
            return Fail("Can't read a packet");
        if (packet.command != commandStatus)
            return Fail(QString("Expected ") + QString::fromLatin1(commandStatus) + " got " +
                        QString::fromUtf8(packet.command));
        return HandleStatus(ParseBodyStatus(packet.body), packet.command);
    }
    if (!valid) {
        Report("Can't read a packet");
        return;
    }
    if (packet.command == commandMessage) {
        const BodyMessage message = ParseBodyMessage(packet.body);
        Post([this, from = Decoded(message.name), data = message.data] { emit GotMessage(from, data); });
    } else if (packet.command == commandStatus) {
        HandleStatus(ParseBodyStatus(packet.body), packet.command);
    } else if (packet.command == commandResult) {
        const BodyResult result = ParseBodyResult(packet.body);
        Post([this, result] { emit GotResult(result.id, result.code, result.description); });
    } else {
        Report("Unexpected command \"" + QString::fromUtf8(packet.command) + "\"");
    }
}

void Context::Impl::ClientWorker::HandleStatus(const BodyStatus& members, const QByteArray& command)
{
    if (m_phase == Phase::Greeting) {
        // The server's list holds at least the receiving member itself, so an empty one counts as
        // unreadable.
        if (members.isEmpty())
            return Fail("Can't parse a body of the command " + QString::fromUtf8(command));
        m_stallTimer->stop();
        // The phase and the members are set before sending: SendOutgoingMessages returns unless
        // the phase is Active, and it decides by m_members which messages to hold. MembersChanged
        // is posted before Connected.
        m_phase = Phase::Active;
        UpdateMembers(members);
        SendOutgoingMessages();
        Post([this] { emit Connected(); });
        return;
    }
    if (members.isEmpty())
        Report("Can't parse a body of the command " + QString::fromUtf8(command));
    else
        UpdateMembers(members);
}

void Context::Impl::ClientWorker::UpdateMembers(const BodyStatus& members)
{
    QStringList departed;
    QStringList joined;
    {
        // With {a, b} known and {b, c} received, a has departed and c has joined. The event is
        // posted even when both lists are empty.
        QReadLocker lock(&m_membersLock);
        for (const QByteArray& name : m_members)
            if (!members.contains(name))
                departed << Decoded(name);
        for (const QByteArray& name : members)
            if (!m_members.contains(name))
                joined << Decoded(name);
    }
    {
        QWriteLocker lock(&m_membersLock);
        m_members = members;
    }
    Post([this, joined, departed] { emit MembersChanged(joined, departed); });
}

MessageId Context::Impl::ClientWorker::PostMessage(const QString& recipient, const QByteArray& data)
{
    QMutexLocker lock(&m_queueLock);
    // The id is given under the queue's lock, so ids rise in queue order even when several threads
    // post.
    const MessageId id = m_counter + 1;
    m_queue.append({id, recipient.toUtf8(), data});
    m_counter = id;
    return id;
}

void Context::Impl::ClientWorker::SendOutgoingMessages()
{
    if (!m_socket || m_phase != Phase::Active || !m_socket->IsConnected())
        return;
    const qint64 elapsed = SteadyNowMs() - m_owner->lastConnectionTime;
    const int delay = m_owner->sendingDelay;
    // With a delay of 50 ms and 20 ms elapsed, the retry comes after 31 ms, just past the limit.
    // Once the delay is over it is set to zero, so later sends skip the wait.
    if (delay > elapsed) {
        QTimer::singleShot(int(delay - elapsed + 1), this, &ClientWorker::SendOutgoingMessages);
        return;
    }
    m_owner->sendingDelay = 0;
    const bool hold = (m_owner->flags & HoldForMembers) != 0;
    // Everything that may go now leaves in one write (or, to the linked server, in order); held messages
    // keep their order in the queue.
    QMutexLocker lock(&m_queueLock);
    if (m_queue.isEmpty())
        return;
    QVector<OutgoingMessage> sending;
    QVector<OutgoingMessage> held;
    for (OutgoingMessage& message : m_queue) {
        // With HoldForMembers set, a message to a named recipient who isn't a member yet stays
        // queued; one to everybody (an empty recipient) is not held.
        if (!message.recipient.isEmpty() && hold && !m_members.contains(message.recipient)) {
            held.append(std::move(message));
            continue;
        }
        {
            QMutexLocker results(&m_awaitingLock);
            // Counted before the write, because a linked server can answer from within the loop
            // below. Code that needs both locks must take m_queueLock before m_awaitingLock, as
            // here.
            m_awaiting[message.id] = message.recipient.isEmpty() ? m_members.size() : 1;
        }
        sending.append(std::move(message));
    }
    m_queue = std::move(held);
    if (sending.isEmpty())
        return;
    bool whole = true;
    if (m_linkedServer) {
        // The link is tested for each message, since routing one over the size limit drops this
        // client and clears m_linkedServer. m_queueLock is still held; what the server hands an
        // Active client in return only posts events and doesn't take it.
        for (const OutgoingMessage& message : sending)
            if (m_linkedServer)
                m_linkedServer->FromLinkedClient(message.recipient, message.data, message.id);
    } else {
        QByteArray batch;
        for (const OutgoingMessage& message : sending)
            batch += CreateMessagePacket(m_owner->contextName, message.id, message.recipient, message.data);
        whole = WritePacket(m_socket, batch);
    }
    lock.unlock();
    if (whole)
        return;
    for (const OutgoingMessage& message : sending) {
        const MessageId id = message.id;
        {
            QMutexLocker results(&m_awaitingLock);
            // Each message of a failed batch gets a single ErrorNotSent, so its count is set to
            // match: one sent to three members stood at 3, and one ResultDelivered must now be
            // enough to clear it.
            m_awaiting[id] = 1;
        }
        Post([this, id] { emit GotResult(id, ErrorNotSent, QString()); });
    }
}

bool Context::Impl::ClientWorker::HasOutgoingMessages() const
{
    QMutexLocker lock(&m_queueLock);
    return !m_queue.isEmpty();
}

bool Context::Impl::ClientWorker::HasOutstandingResults() const
{
    QMutexLocker lock(&m_awaitingLock);
    return !m_awaiting.isEmpty();
}

void Context::Impl::ClientWorker::ResultDelivered(MessageId id)
{
    QMutexLocker lock(&m_awaitingLock);
    auto it = m_awaiting.find(id);
    // Unknown ids are ignored, as DropConnection may have cleared them. A message to three members
    // is erased by the third call.
    if (it == m_awaiting.end())
        return;
    if (--it.value() <= 0)
        m_awaiting.erase(it);
}

QVector<QByteArray> Context::Impl::ClientWorker::Members() const
{
    QReadLocker lock(&m_membersLock);
    return m_members;
}

bool Context::Impl::ClientWorker::HasMember(const QString& name) const
{
    const QByteArray bytes = name.toUtf8();
    QReadLocker lock(&m_membersLock);
    return m_members.contains(bytes);
}

void Context::Impl::ClientWorker::CancelMessagaesWithoutRecipient()
{
    QMutexLocker lock(&m_queueLock);
    // The index moves on only when nothing was removed, because remove shifts the next message
    // into place i.
    for (int i = 0; i < m_queue.size();) {
        QReadLocker members(&m_membersLock);
        if (!m_members.contains(m_queue[i].recipient))
            m_queue.remove(i);
        else
            ++i;
    }
}

} // namespace Bazaar
} // namespace Brenic
