/*
 * Hosts a bus: takes the lock beside the socket path, accepts connections, registers each under
 * the name in its hello and routes messages between members by name. Bytes go through ReadClient
 * and TakeApart to Register or SendMessage, then DeliverTo and Send; RESULT packets may be held
 * and written together. This context's own member can be linked and then exchanges packets in
 * memory, through FromLinkedClient and the client's FromLinkedServer. m_connections owns the state
 * of each socket and m_clients maps names to sockets; a write may drop entries of both, so look
 * them up again after one.
 */
#include "IPC/Bazaar/BazaarPrivate.h"
#include "IPC/Bazaar/LocalAccess.h"

#include <QFile>
#include <QTextCodec>
#include <fcntl.h>
#include <glog/logging.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Brenic {
namespace Bazaar {

namespace {
constexpr qint64 readChunk = 64 * 1024;

bool IsAcceptableName(const QByteArray& name)
{
    // A null byte is refused because clients cut a name at the first one: "ab\0c" would show up
    // there as "ab".
    if (name.isEmpty() || name.size() > maxMemberNameSize || name.contains('\0'))
        return false;
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(name.constData(), name.size(), &state);
    // A character cut short at the end, such as a lone byte 0xC3, is counted in remainingChars and
    // not in invalidChars, so both are tested.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Whether the process at the other end of a connected local socket is this one.
bool PeerIsThisProcess(int socketDescriptor)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    return socketDescriptor >= 0 &&
           ::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof(credentials) && credentials.pid == ::getpid();
}

std::string Quoted(const QByteArray& bytes)
{
    return "\"" + bytes.toStdString() + "\"";
}
} // namespace

Context::Impl::ServerWorker::ServerWorker(Impl* owner) : m_owner(owner), m_linkTimer(new QTimer(this))
{
    m_linkTimer->setSingleShot(true);
    m_linkTimer->setInterval(0);
    connect(m_linkTimer, &QTimer::timeout, this, &ServerWorker::RouteLinked);
}

Context::Impl::ServerWorker::~ServerWorker()
{
    Shutdown();
}

void Context::Impl::ServerWorker::Shutdown()
{
    // The client is unlinked first, so that it hands no more messages to this worker while the
    // connections are torn down.
    if (m_linkedClient)
        m_linkedClient->UnlinkServer();
    m_linkedClient = nullptr;
    m_linkedSocket = nullptr;
    m_linkTimer->stop();
    m_linkedIn.clear();
    for (auto& entry : m_connections) {
        // Cut off from its signals before Abort, or a Disconnected would run DropClient and erase
        // from the map this loop walks.
        entry.first->disconnect(this);
        entry.first->Abort();
        entry.first->deleteLater();
    }
    m_connections.clear();
    m_clients.clear();
    if (m_server) {
        m_server->disconnect(this);
        delete m_server;
        m_server = nullptr;
    }
    // The descriptor is closed after the file is removed: closing frees the lock, and a new host
    // could by then have its own socket at the path. The lock file itself stays; if it were
    // removed, two processes could hold locks on different files of the same name.
    if (m_lockFd >= 0) {
        // Only the holder of the lock ever listened on the path: what is left there is its own.
        const QString& path = m_owner->socketPath;
        if (QFile::exists(path) && !QFile::remove(path))
            LOG(ERROR) << "Can't remove an old local socket file: " << path.toStdString();
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

void Context::Impl::ServerWorker::Listen()
{
    const QString& path = m_owner->socketPath;
    // One host per bus: whoever holds the lock beside the socket. A socket file found by the holder is
    // a dead host's (the kernel freed its lock) and is removed; nobody else ever removes one.
    const QByteArray lockPath = QFile::encodeName(path + ".lock");
    // O_CLOEXEC keeps the lock from passing to a program this process starts, which would hold it
    // on after Shutdown. LOCK_NB makes a second host fail at once with Error and not wait.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        emit Error();
        return;
    }
    m_lockFd = fd;
    // The socket file is the user's alone (mode 0700), as well as the folder it lives in.
    m_server = new Core::LocalServer(this);
    connect(m_server, &Core::LocalServer::NewConnection, this, [this] {
        while (m_server && m_server->HasPendingConnections())
            AddClient(m_server->NextPendingConnection());
    });
    Core::LocalServer::RemoveSocketFile(path);
    if (!m_server->Listen(path)) {
        LOG(ERROR) << "Can't listen on " << path.toStdString() << ": " << m_server->ErrorString().toStdString();
        // The lock is given back as well, so another process can become the host.
        delete m_server;
        m_server = nullptr;
        ::close(m_lockFd);
        m_lockFd = -1;
        emit Error();
        return;
    }
    // Results are held only when HookEventLoop returns true; otherwise HoldResult writes each one
    // at once.
    m_holdResults = m_owner->HookEventLoop();
    m_owner->listeningTime = SteadyNowMs();
    emit Ready();
}

void Context::Impl::ServerWorker::AddClient(Core::LocalSocket* socket)
{
    if (!socket)
        return;
    uid_t peer = 0;
    if (!PeerAllowed(socket->Descriptor(), CheckingEnd::Server, &peer)) {
        LOG(WARNING) << "Refused a connection from a process of another user id (" << peer << ")";
        socket->Abort();
        socket->deleteLater();
        return;
    }
    auto connection = std::make_unique<Connection>();
    // The timer is a child of the socket and dies with it. It starts before any byte is read and
    // is stopped by Register, so a connection that sends no hello in time is dropped.
    connection->stallTimer = new QTimer(socket);
    connection->stallTimer->setSingleShot(true);
    connect(connection->stallTimer, &QTimer::timeout, this, [this, socket] {
        LOG(ERROR) << "Can't read a packet";
        DropClient(socket);
    });
    connection->stallTimer->start(StallLimitMs());
    m_connections[socket] = std::move(connection);
    connect(socket, &Core::LocalSocket::ReadyRead, this, [this, socket] { ReadClient(socket); });
    connect(socket, &Core::LocalSocket::Disconnected, this, [this, socket] { DropClient(socket); });
    // Bytes that arrived before ReadyRead was connected may raise no further signal, so they are
    // read now.
    ReadClient(socket);
}

void Context::Impl::ServerWorker::ReadClient(Core::LocalSocket* socket)
{
    while (socket->BytesAvailable() > 0) {
        // After a drop the socket object is still there, because DropClient deletes it later, but
        // its connection entry is gone; hence the lookup before the reader is used.
        auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        if (it->second->reader.AppendFrom(*socket, readChunk) <= 0)
            break;
        if (!TakeApart(socket))
            return;
    }
    WatchStall(socket);
}

bool Context::Impl::ServerWorker::TakeApart(Core::LocalSocket* socket)
{
    for (;;) {
        // Deliveries may drop connections, this one included: look it up for every packet.
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return false;
        Connection& connection = *it->second;
        Packet packet;
        const PacketReader::Outcome outcome = connection.reader.Next(packet);
        if (outcome == PacketReader::Outcome::NeedMore)
            return true;
        // An oversized packet costs any client its connection. Another unreadable packet does so
        // only before registration; after that it is logged and skipped.
        if (outcome == PacketReader::Outcome::Oversized) {
            LOG(ERROR) << "Closed the connection of " << Quoted(connection.name)
                       << ", which sent a packet over the size limits";
            DropClient(socket);
            return false;
        }
        if (outcome != PacketReader::Outcome::Packet || !IsValid(packet)) {
            LOG(ERROR) << "Can't read a packet";
            if (!connection.registered) {
                DropClient(socket);
                return false;
            }
            continue;
        }
        if (!connection.registered) {
            Register(socket, connection, packet);
            continue;
        }
        if (packet.command != commandMessage) {
            LOG(ERROR) << "Unexpected command " << Quoted(packet.command) << " from the client "
                       << connection.name.toStdString();
            continue;
        }
        const BodyMessage message = ParseBodyMessage(packet.body);
        SendMessage(connection.name, message.name, message.data, message.id);
    }
}

void Context::Impl::ServerWorker::WatchStall(Core::LocalSocket* socket)
{
    auto it = m_connections.find(socket);
    // Unregistered connections are left alone, since their timer is the limit for the whole hello.
    // For members it runs only while a packet is incomplete, and bytes trickling in don't restart
    // it.
    if (it != m_connections.end() && it->second->registered) {
        QTimer* timer = it->second->stallTimer;
        if (!it->second->reader.InPacket())
            timer->stop();
        else if (!timer->isActive())
            timer->start(StallLimitMs());
    }
}

void Context::Impl::ServerWorker::Register(Core::LocalSocket* socket, Connection& connection, const Packet& hello)
{
    if (hello.command != commandMessage) {
        LOG(ERROR) << "Got the command " << hello.command.toStdString() << " (expected: "
                   << commandMessage.toStdString() << ")";
        DropClient(socket);
        return;
    }
    const BodyMessage message = ParseBodyMessage(hello.body);
    // An odd id or recipient is only logged; the name in the data decides.
    if (message.id != 0 || !message.name.isEmpty())
        LOG(WARNING) << "Something strange with the initial message (MESSAGE ID: " << message.id
                     << "; RECIPIENT NAME: " << Quoted(message.name) << "; MESSAGE: " << Quoted(message.data) << ")";
    const QByteArray& name = message.data;
    if (!IsAcceptableName(name)) {
        LOG(ERROR) << "Refused a member name that is empty, longer than " << maxMemberNameSize
                   << " bytes or not UTF-8 text";
        DropClient(socket);
        return;
    }
    // Dead connections are cleared out before the name is looked up, so a member that lost its
    // connection can come back under the same name. A live holder keeps the name, and the newcomer
    // is dropped.
    RemoveDisconnectedClients();
    if (m_clients.value(name)) {
        LOG(ERROR) << "The client with the name " << Quoted(name) << " has alredy connected";
        DropClient(socket);
        return;
    }
    LOG(INFO) << "The client " << name.toStdString() << " has been added into the server client list ("
              << m_owner->socketPath.toStdString() << ")";
    connection.registered = true;
    connection.name = name;
    connection.stallTimer->stop();
    m_clients[name] = socket;
    // This context's own member (its name, from this very process) is linked: from its first STATUS on,
    // packets between the two pass in memory.
    ClientWorker* own = m_owner->clientWorker;
    // LinkServer comes last because it changes the client: run before a failing test, it would
    // leave the client linked to a server that isn't linked to it. The name alone isn't enough, as
    // another process may send the same one. An empty reader means no bytes from the socket are
    // waiting to be overtaken.
    if (!m_linkedSocket && own && name == m_owner->memberName && connection.reader.Buffered() == 0 &&
        PeerIsThisProcess(socket->Descriptor()) && own->LinkServer(this)) {
        m_linkedSocket = socket;
        m_linkedClient = own;
    }
    // The new member is in m_clients by now, so this STATUS names it and also ends its Greeting
    // phase.
    SendStatus();
}

void Context::Impl::ServerWorker::DropClient(Core::LocalSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const bool registered = it->second->registered;
    // Copied because the erase below destroys the connection.
    const QByteArray name = it->second->name;
    it->second->stallTimer->stop();
    // Erased before Abort: a nested DropClient for the same socket then finds nothing and returns.
    m_connections.erase(it);
    ForgetLink(socket);
    socket->disconnect(this);
    socket->Abort();
    socket->deleteLater();
    // A connection refused for a name in use was never registered, so it can't take away the entry
    // of the member that holds the name.
    if (registered && m_clients.value(name) == socket) {
        m_clients.remove(name);
        if (!m_owner->closing)
            SendStatus();
    }
}

void Context::Impl::ServerWorker::RemoveDisconnectedClients()
{
    if (m_owner->closing || !m_server)
        return;
    bool removed = false;
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        Core::LocalSocket* socket = it.value();
        if (!socket || !socket->IsConnected()) {
            it = m_clients.erase(it);
            if (socket) {
                ForgetLink(socket);
                m_connections.erase(socket);
                socket->disconnect(this);
                socket->deleteLater();
            }
            removed = true;
        } else {
            ++it;
        }
    }
    // Sent once after the loop and not inside it, since a write in SendStatus can drop members and
    // change m_clients under the iterator.
    if (removed)
        SendStatus();
}

void Context::Impl::ServerWorker::SendStatus()
{
    const qint64 elapsed = SteadyNowMs() - m_owner->listeningTime;
    const int delay = m_owner->statusDelay;
    // With a delay of 100 ms and 30 ms elapsed, the call repeats itself after 71 ms. The names are
    // read only then, so members who joined meanwhile are in the list.
    if (elapsed < delay) {
        QTimer::singleShot(int(delay - elapsed + 1), this, &ServerWorker::SendStatus);
        return;
    }
    m_owner->statusDelay = 0;
    const BodyStatus names = m_clients.keys().toVector();
    QByteArray packet;
    // A failed write may drop a member at once: walk a copy of the map.
    const QMap<QByteArray, QPointer<Core::LocalSocket>> clients = m_clients;
    for (const QPointer<Core::LocalSocket>& socket : clients) {
        if (!socket || !socket->IsConnected() || !m_connections.count(socket.data()))
            continue;
        if (IsLinked(socket)) {
            LinkedPacket status;
            status.kind = LinkedPacket::Kind::Status;
            status.members = names;
            m_linkedClient->FromLinkedServer(std::move(status));
            continue;
        }
        // Built at the first member that needs bytes and reused for the rest; the linked member
        // gets the names as they are.
        if (packet.isEmpty())
            packet = CreatePacket(m_owner->contextName, commandStatus, CreateBodyStatus(names));
        Send(socket, packet);
    }
}

void Context::Impl::ServerWorker::SendMessage(const QByteArray& sender, const QByteArray& recipient,
                                              const QByteArray& data, MessageId id)
{
    if (!recipient.isEmpty()) {
        DeliverTo(sender, recipient, data, id);
        return;
    }
    if (m_clients.isEmpty())
        return;
    // Deliveries may drop members: walk on by name from the entries present at each step.
    QByteArray name = m_clients.firstKey();
    // If b drops out while a is served, upperBound of a gives c, where an iterator to b would be
    // invalid. A sender that is registered gets its own message as well.
    for (;;) {
        DeliverTo(sender, name, data, id);
        auto next = m_clients.upperBound(name);
        if (next == m_clients.end())
            break;
        name = next.key();
    }
}

void Context::Impl::ServerWorker::DeliverTo(const QByteArray& sender, const QByteArray& recipient,
                                            const QByteArray& data, MessageId id)
{
    Core::LocalSocket* senderSocket = m_clients.value(sender);
    const QPointer<Core::LocalSocket> target = m_clients.value(recipient);
    if (!target) {
        if (senderSocket && senderSocket->IsConnected())
            SendResult(senderSocket, id, "NO RECIPIENT");
        return;
    }
    if (!target->IsConnected()) {
        m_clients.remove(recipient);
        ForgetLink(target.data());
        m_connections.erase(target.data());
        target->disconnect(this);
        target->deleteLater();
        LOG(WARNING) << "Client " << recipient.toStdString() << " is not connected";
        return;
    }
    bool whole = true;
    if (IsLinked(target) && MessageBodySize(sender, data) > maxBodySize) {
        // What the member's reader refuses unread on a socket (the write itself succeeded there too).
        LOG(ERROR) << "Refused a packet with a body of " << MessageBodySize(sender, data) << " bytes";
    } else if (IsLinked(target)) {
        LinkedPacket message;
        message.kind = LinkedPacket::Kind::Message;
        message.name = sender;
        message.data = data;
        m_linkedClient->FromLinkedServer(std::move(message));
    } else {
        whole = Send(target, CreateMessagePacket(m_owner->contextName, 0, sender, data));
    }
    // Looked up again, because the write may have dropped the sender, for one when a member writes
    // to itself.
    senderSocket = m_clients.value(sender);
    if (senderSocket)
        SendResult(senderSocket, id, whole ? "OK" : "NOT WRITTEN");
}

bool Context::Impl::ServerWorker::Send(Core::LocalSocket* socket, const QByteArray& packet)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->second->heldResults.isEmpty())
        return WritePacket(socket, packet);
    // What was held goes first, in the same write.
    QByteArray bytes = std::move(it->second->heldResults);
    // Emptied before the write, which may erase this connection.
    it->second->heldResults.clear();
    bytes += packet;
    return WritePacket(socket, bytes);
}

void Context::Impl::ServerWorker::HoldResult(Core::LocalSocket* socket, const QByteArray& packet)
{
    const auto it = m_connections.find(socket);
    if (!m_holdResults || it == m_connections.end()) {
        Send(socket, packet);
        return;
    }
    // Waits for WriteHeldResults or for the next packet to this socket, whichever comes first.
    it->second->heldResults += packet;
}

void Context::Impl::ServerWorker::WriteHeldResults()
{
    bool held = false;
    for (const auto& entry : m_connections)
        held = held || !entry.second->heldResults.isEmpty();
    if (!held) {
        m_heldPasses = 0;
        return;
    }
    const bool busy = m_linkTimer->isActive() || (m_linkedClient && m_linkedClient->HasWorkPending());
    // While the linked pair has work queued, more results may follow, so the write is put off, but
    // not for long: seven busy calls in a row return here and the eighth writes.
    if (busy && ++m_heldPasses < 8)
        return;
    m_heldPasses = 0;
    // A failed write may drop its connection at once: collect first, look each up again.
    QVector<Core::LocalSocket*> sockets;
    for (const auto& entry : m_connections)
        if (!entry.second->heldResults.isEmpty())
            sockets.append(entry.first);
    for (Core::LocalSocket* socket : sockets) {
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            continue;
        const QByteArray bytes = std::move(it->second->heldResults);
        it->second->heldResults.clear();
        if (socket->IsConnected())
            WritePacket(socket, bytes);
    }
}

void Context::Impl::ServerWorker::FromLinkedClient(const QByteArray& recipient, const QByteArray& data, MessageId id)
{
    if (!m_linkedSocket || !m_connections.count(m_linkedSocket))
        return;
    m_linkedIn.push_back({id, recipient, data});
    // The client says messages only from its own slots or the context's calls, never inside this
    // worker's routing (what this worker hands the client only queues events there): a message is
    // routed at once, unless this worker is routing already, and then from the event loop, in order.
    if (m_routingLinked) {
        if (!m_linkTimer->isActive())
            m_linkTimer->start();
        return;
    }
    RouteLinked();
}

void Context::Impl::ServerWorker::RouteLinked()
{
    if (m_routingLinked)
        return;
    // A message that comes in while the flag is set is appended and normally taken by the loop
    // below in its turn; the timer started for it then finds the queue empty.
    m_routingLinked = true;
    const QPointer<ServerWorker> self(this);
    while (self && !m_linkedIn.empty()) {
        // The link can end during a delivery, so it is tested for each message; what is still
        // queued is discarded with it.
        const auto it = m_connections.find(m_linkedSocket);
        if (!m_linkedSocket || it == m_connections.end() || !it->second->registered) {
            m_linkedIn.clear();
            break;
        }
        const OutgoingMessage message = std::move(m_linkedIn.front());
        m_linkedIn.pop_front();
        // The caps hold for the linked member as for any other: its connection is closed.
        if (MessageBodySize(message.recipient, message.data) > maxBodySize) {
            LOG(ERROR) << "Refused a packet with a body of " << MessageBodySize(message.recipient, message.data)
                       << " bytes";
            LOG(ERROR) << "Closed the connection of " << Quoted(it->second->name)
                       << ", which sent a packet over the size limits";
            m_linkedIn.clear();
            DropClient(m_linkedSocket);
            break;
        }
        SendMessage(it->second->name, message.recipient, message.data, message.id);
    }
    if (self)
        m_routingLinked = false;
}

void Context::Impl::ServerWorker::UnlinkClient()
{
    // The client calls this from its Shutdown and clears its own side itself, so nothing is called
    // back. The connection stays in m_connections until it is dropped.
    m_linkedClient = nullptr;
    m_linkedSocket = nullptr;
}

void Context::Impl::ServerWorker::ForgetLink(Core::LocalSocket* socket)
{
    if (socket != m_linkedSocket)
        return;
    // Here the link ends from the server's side, so the client has to be told, or it would go on
    // handing messages to FromLinkedClient.
    if (m_linkedClient)
        m_linkedClient->UnlinkServer();
    m_linkedClient = nullptr;
    m_linkedSocket = nullptr;
}

void Context::Impl::ServerWorker::SendResult(Core::LocalSocket* socket, MessageId id, const QByteArray& codeName)
{
    if (m_owner->closing || !socket->IsConnected())
        return;
    if (IsLinked(socket)) {
        LinkedPacket result;
        result.kind = LinkedPacket::Kind::Result;
        result.result.id = id;
        // The linked client gets the code already converted, where other members get its name in a
        // packet body.
        result.result.code = ConvertErrorCode(codeName);
        m_linkedClient->FromLinkedServer(std::move(result));
        return;
    }
    HoldResult(socket, CreatePacket(m_owner->contextName, commandResult, CreateBodyResult(id, codeName)));
}

} // namespace Bazaar
} // namespace Brenic
