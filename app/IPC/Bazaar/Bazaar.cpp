#include "IPC/Bazaar/Bazaar.h"

#include "IPC/Bazaar/BazaarPrivate.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QSet>
#include <chrono>
#include <glog/logging.h>

namespace Brenic {
namespace Bazaar {

namespace {
QSet<QPair<QString, QString>> usedContextAndClientPairs;
QMutex usedContextAndClientPairsMutex;

std::atomic<int> g_stallLimitMs{30000};

// Passes of the thread's event loop (its dispatcher's wake-ups and waits) seen by the bus's contexts.
thread_local quint64 eventLoopPasses = 0;

// After a failed attempt at hosting, the next connection waits, so that contexts that lose the race do
// not spin while the winner starts listening; the wait doubles with every round that fails again (a
// server that keeps refusing this member, say because its name is taken), up to a few seconds.
constexpr int hostingBackOffMs = 50;
constexpr int maxHostingBackOffMs = 5000;

void RegisterMetaTypes()
{
    qRegisterMetaType<Brenic::Bazaar::ErrorCode>("Brenic::Bazaar::ErrorCode");
    qRegisterMetaType<Brenic::Bazaar::MessageId>("Brenic::Bazaar::MessageId");
}

// Runs the thread's events until the condition holds or the limit passes; a limit of 0 checks once.
template <typename Condition>
bool WaitFor(qint64 limitMs, Condition condition)
{
    const qint64 start = SteadyNowMs();
    while (!condition()) {
        const qint64 left = limitMs - (SteadyNowMs() - start);
        if (left <= 0)
            break;
        QEventLoop loop;
        QTimer::singleShot(int(qMin<qint64>(left, 5)), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

} // namespace

int StallLimitMs()
{
    return g_stallLimitMs;
}

void SetStallLimitMsForTest(int ms)
{
    g_stallLimitMs = ms;
}

qint64 SteadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool WritePacket(Core::LocalSocket* socket, const QByteArray& packet)
{
    return socket->Write(packet);
}

Context::Impl::Impl(Context* owner_, const QString& contextName_, const QString& memberName_, int flags_)
    : owner(owner_), flags(flags_), contextName(contextName_.toUtf8()), memberName(memberName_.toUtf8()),
      socketPath(SocketPathFor(contextName_))
{
}

Context::Impl::~Impl() = default;

QPair<QString, QString> Context::Impl::GetContextAndClientPair() const
{
    return qMakePair(QString::fromUtf8(contextName), QString::fromUtf8(memberName));
}

void Context::Impl::InitClient()
{
    if (closing)
        return;
    if (clientWorker) {
        emit ReadyForClient();
        return;
    }
    {
        QMutexLocker lock(&usedContextAndClientPairsMutex);
        const auto pair = GetContextAndClientPair();
        if (usedContextAndClientPairs.contains(pair)) {
            LOG(ERROR) << "The context name " << pair.first.toStdString() << " is already in use with the client name "
                       << pair.second.toStdString();
            return;
        }
        usedContextAndClientPairs.insert(pair);
        registered = true;
    }
    if (socketPath.isEmpty()) {
        LOG(ERROR) << "No private folder for the bus socket; " << memberName.toStdString()
                   << " stays off the bus";
        return;
    }
    // The client worker lives on the context's thread: it never waits (its reads and writes are those of
    // a non-blocking socket, taken apart as they come), so a message said goes to the socket at once and
    // one that arrives reaches the listeners without a hand-over between threads. The worker emits its
    // signals from the event loop, never inside its own reading, so they are connected directly.
    clientWorker = new ClientWorker(this);
    ClientWorker* worker = clientWorker;
    HookEventLoop();
    connect(worker, &ClientWorker::Connected, this, [this] {
        lastConnectionTime = SteadyNowMs();
        failedRounds = 0;
        LOG(INFO) << memberName.toStdString() << " is ready (" << socketPath.toStdString() << ")";
    });
    connect(worker, &ClientWorker::NotConnected, this, &Impl::InitServer);
    connect(worker, &ClientWorker::Disconnected, this, &Impl::InitServerAndDeferStatus);
    connect(worker, &ClientWorker::MembersChanged, this,
            [this](const QStringList& newMembers, const QStringList& oldMembers) {
                for (const QString& who : oldMembers) {
                    emit owner->MemberQuit(who);
                    ForAllListeners([&](const std::shared_ptr<Listener>& l) { l->OnMemberQuit(who); });
                }
                for (const QString& who : newMembers) {
                    emit owner->MemberJoined(who);
                    ForAllListeners([&](const std::shared_ptr<Listener>& l) { l->OnNewMember(who); });
                }
                emit ReadyForSending();
            });
    connect(worker, &ClientWorker::GotMessage, owner, &Context::GotMessage);
    connect(worker, &ClientWorker::GotResult, owner, &Context::GotResult);
    connect(worker, &ClientWorker::Error, this, [this](const QString& errorInfo) {
        LOG(ERROR) << "[" << memberName.toStdString() << "] " << errorInfo.toStdString();
    });
    connect(this, &Impl::ReadyForClient, worker, &ClientWorker::Connect, Qt::QueuedConnection);
    // Direct on the context's thread: Say writes the message before it returns.
    connect(this, &Impl::ReadyForSending, worker, &ClientWorker::SendOutgoingMessages);
    emit ReadyForClient();
}

bool Context::Impl::HookEventLoop()
{
    if (hookedEventLoop)
        return true;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return false;
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &Impl::BeforeSleep);
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [] { ++eventLoopPasses; });
    hookedEventLoop = true;
    return true;
}

void Context::Impl::BeforeSleep()
{
    ++eventLoopPasses;
    if (clientWorker) {
        // The loop that is about to wait goes on to wait once this returns. A listener that ran events
        // itself (a wait, a dialog) may have taken what was to wake that loop (a timer, a quit): then
        // the loop is woken, so that it looks at its state again instead of sleeping on.
        const quint64 passes = eventLoopPasses;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        // A listener may end the context (and with it the workers) while it is told something.
        const QPointer<Impl> self(this);
        clientWorker->DeliverEvents();
        if (eventLoopPasses != passes && dispatcher)
            dispatcher->wakeUp();
        if (!self)
            return;
    }
    if (serverWorker)
        serverWorker->WriteHeldResults();
}

void Context::Impl::InitServer()
{
    if (closing)
        return;
    LOG(INFO) << "Initializing a server on " << memberName.toStdString() << ": " << socketPath.toStdString();
    if (flags & NoServer) {
        LOG(WARNING) << "Can't connect to a server and the NO SERVER flag is set (" << memberName.toStdString()
                     << "): " << (QFile::exists(socketPath) ? 1 : 0);
        return;
    }
    // A worker left from an earlier attempt gives up its lock and socket file before the next listens.
    delete serverWorker.data();
    // The server worker lives on the context's thread as well: like the client worker it never waits on
    // a peer, so a message between the host's own member and another one wakes only the other's thread.
    // Its signals and the start of listening still go through the event loop.
    serverWorker = new ServerWorker(this);
    ServerWorker* worker = serverWorker;
    const auto queued = Qt::QueuedConnection;
    connect(
        worker, &ServerWorker::Ready, this,
        [this] {
            LOG(INFO) << "A server has been initialized on " << memberName.toStdString() << " ("
                      << socketPath.toStdString() << ")";
            InitClient();
        },
        queued);
    connect(
        worker, &ServerWorker::Error, this,
        [this, worker] {
            if (serverWorker == worker)
                delete worker;
            const int backOff = qMin(maxHostingBackOffMs, hostingBackOffMs << qMin(failedRounds, 7));
            ++failedRounds;
            QTimer::singleShot(backOff, this, &Impl::InitClient);
        },
        queued);
    connect(this, &Impl::ReadyForServer, worker, &ServerWorker::Listen, queued);
    emit ReadyForServer();
}

void Context::Impl::InitServerAndDeferStatus()
{
    statusDelay = 1000;
    sendingDelay = 1200;
    InitServer();
}

void Context::Impl::Cleanup()
{
    closing = true;
    delete clientWorker.data();
    delete serverWorker.data();
}

Context::Context(const QString& contextName, const QString& memberName, std::shared_ptr<Listener> listener, int flags)
    : m_impl(new Impl(this, contextName, memberName, flags))
{
    RegisterMetaTypes();
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, m_impl, [impl = m_impl] { impl->closing = true; });
    connect(
        this, &Context::GotMessage, m_impl,
        [impl = m_impl](const QString& from, const QByteArray& what) {
            impl->ForAllListeners([&](const std::shared_ptr<Listener>& l) { l->OnMessage(from, what); });
        },
        Qt::DirectConnection);
    connect(
        this, &Context::GotResult, m_impl,
        [impl = m_impl](MessageId msgId, ErrorCode errorCode, const QString& errorDescription) {
            impl->ForAllListeners(
                [&](const std::shared_ptr<Listener>& l) { l->OnResult(msgId, errorCode, errorDescription); });
            if (impl->clientWorker)
                impl->clientWorker->ResultDelivered(msgId);
        },
        Qt::DirectConnection);
    Listen(listener);
    if (!QCoreApplication::instance()) {
        LOG(ERROR) << "The bus needs an application object; " << memberName.toStdString() << " stays off the bus";
        return;
    }
    m_impl->InitClient();
}

Context::~Context()
{
    blockSignals(true);
    m_impl->Cleanup();
    if (m_impl->registered) {
        QMutexLocker lock(&usedContextAndClientPairsMutex);
        usedContextAndClientPairs.remove(m_impl->GetContextAndClientPair());
    }
    delete m_impl;
}

void Context::Listen(std::shared_ptr<Listener> listener)
{
    if (listener)
        m_impl->listeners.append(listener);
}

MessageId Context::Say(const QByteArray& data)
{
    return Say(QString(), data);
}

MessageId Context::Say(const QString& recipient, const QByteArray& data)
{
    if (!m_impl->clientWorker)
        return 0;
    const MessageId id = m_impl->clientWorker->PostMessage(recipient, data);
    emit m_impl->ReadyForSending();
    return id;
}

bool Context::WaitForAllMessagesSent(qint64 limitMs)
{
    return WaitFor(limitMs, [this] {
        const auto* worker = m_impl->clientWorker.data();
        return !worker || (!worker->HasOutgoingMessages() && !worker->HasOutstandingResults());
    });
}

bool Context::WaitForAllMessagesSentIgnoringResults(qint64 limitMs)
{
    return WaitFor(limitMs, [this] {
        const auto* worker = m_impl->clientWorker.data();
        return !worker || !worker->HasOutgoingMessages();
    });
}

bool Context::WaitMember(const QString& name, qint64 limitMs)
{
    return WaitFor(limitMs, [&] { return HasMember(name); });
}

bool Context::HasMember(const QString& name) const
{
    return m_impl->clientWorker && m_impl->clientWorker->HasMember(name);
}

QStringList Context::Members() const
{
    QStringList names;
    if (m_impl->clientWorker)
        for (const QByteArray& name : m_impl->clientWorker->Members()) {
            const int zero = name.indexOf('\0');
            names << QString::fromUtf8(zero < 0 ? name : name.left(zero));
        }
    std::sort(names.begin(), names.end());
    return names;
}

QString Context::SocketPath() const
{
    return m_impl->socketPath;
}

} // namespace Bazaar
} // namespace Brenic
