/*
 * Joins the bus and carries out the handshake that finds or launches a sibling application. Bus
 * events arrive at Impl, which hands message text to DefaultProtocol and is itself one of its
 * handlers, so parsed commands return to it as calls. A request and its answer meet in the
 * available map: the sender clears a flag and runs short event loops until the incoming answer
 * sets it. Calls that wait this way let other events run meanwhile, so state may change under
 * them.
 */
#include "IPC/IPCController/IPCController.h"

#include "IPC/Bazaar/Bazaar.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMap>
#include <QPair>
#include <QTimer>
#include <chrono>
#include <glog/logging.h>

namespace Brenic {
namespace App {

const char* const IPCController::CONTEXT_NAME_FOR_ALL_PRODUCT = "Brenic";

namespace {
// A bus member that stays silent costs four requests of 3,000,000 microseconds each, about 12
// seconds, before the next candidate is tried. A launched program gets 30 seconds to join.
constexpr int availabilityRequests = 4;
constexpr std::chrono::microseconds availabilityWait(3000000);
constexpr int launchWaitMs = 30000;

std::string Text(const QByteArray& bytes)
{
    return bytes.left(1024).toStdString();
}
} // namespace

class IPCController::Impl : public Bazaar::Listener, public DefaultProtocolEvents {
public:
    // Members are initialised in the order they are declared, so ownName is computed from
    // customization_ before that pointer is moved into customization. Declaring customization
    // above ownName would build the connect id from a null pointer.
    Impl(std::shared_ptr<ICustomizationManager> customization_, std::shared_ptr<AppManager::CompareFunction> compare_)
        : protocol(std::make_shared<DefaultProtocol>()), ownName(AppManager::GetCurrentConnectId(customization_)),
          compare(std::move(compare_)), customization(std::move(customization_))
    {
        protocol->RegisterEventHandler(this);
    }

    // Bus listener.
    void OnMessage(const QString& from, const QByteArray& what) override
    {
        VLOG(30) << "OnMessage (from, what): " << from.toStdString() << " , " << Text(what);
        // The commands that name their sender are checked against the sender the bus reports.
        const QString previous = sender;
        sender = from;
        protocol->ParseMessageAndExecCallBack(what);
        // Put back rather than cleared: a handler that runs an event loop can let a second message
        // in here, and the outer message's sender check must still see its own sender afterwards.
        sender = previous;
    }
    void OnResult(Bazaar::MessageId msgId, Bazaar::ErrorCode errorCode, const QString& description) override
    {
        VLOG(30) << "OnResult: (msgId, errorCode, description): " << msgId << " , " << int(errorCode) << " , "
                 << description.toStdString();
        auto it = callbacks.find(msgId);
        if (it == callbacks.end())
            return;
        const auto pair = it.value();
        // The pair is copied and its entry removed before either function runs, because a callback
        // may send another message and change the map. It also means a stored pair is used at most
        // once.
        callbacks.erase(it);
        if (errorCode == Bazaar::NoError) {
            if (pair.first)
                pair.first();
        } else if (pair.second) {
            pair.second();
        }
    }
    void OnNewMember(const QString& who) override
    {
        VLOG(30) << "OnNewMember: " << who.toStdString();
        protocol->NewApplication(who);
    }
    void OnMemberQuit(const QString& who) override
    {
        VLOG(30) << "OnMemberQuit (who): " << who.toStdString();
        protocol->ApplicationQuit(who);
    }

    // Protocol observer.
    void OnStartFrom(const QString& name) override
    {
        if (FromItself("START_FROM", name))
            startedFrom[name] = true;
    }
    void OnRequestAvailability(const QString& asker) override
    {
        VLOG(30) << "OnRequestAvailability (who): " << asker.toStdString();
        // The reply carries no callbacks, so nothing is stored for its result and OnResult returns
        // early.
        if (FromItself("REQUEST_AVAILABILITY", asker))
            SendMessage(asker, DefaultProtocol::AvailableState(ownName), nullptr, nullptr);
    }
    void OnAvailableState(const QString& name) override
    {
        VLOG(30) << "OnAvailableState (who): " << name.toStdString();
        if (FromItself("AVAILABLE_STATE", name))
            available[name] = true;
    }
    void OnErrorMessage(const QByteArray& message) override { VLOG(30) << "Error message: " << Text(message); }

    // A command that names its sender is acted on only when that name is the sender's own.
    bool FromItself(const char* command, const QString& named) const
    {
        if (named == sender)
            return true;
        LOG(WARNING) << "Ignored " << command << " naming " << named.left(256).toStdString() << ", sent by "
                     << sender.toStdString();
        return false;
    }

    void SendMessage(const QString& name, const QByteArray& message, std::function<void()> delivered,
                     std::function<void()> failed)
    {
        const Bazaar::MessageId id = context->Say(name, message);
        VLOG(30) << "SendMessage (messageId, to, message): " << id << " , " << name.toStdString() << " , "
                 << Text(message);
        // Stored under the id that Say returned, which is how OnResult finds the pair. A message
        // with neither function leaves no entry behind.
        if (delivered || failed)
            callbacks[id] = qMakePair(delivered, failed);
    }

    // The answer is delivered through the event loop, so the thread cannot simply sleep. It runs
    // slices of about 5 ms and looks at the flag after each; the steady clock keeps the limit
    // independent of changes to the system time.
    bool WaitForAnswer(const QString& name) const
    {
        const auto deadline = std::chrono::steady_clock::now() + availabilityWait;
        while (!available.value(name) && std::chrono::steady_clock::now() < deadline) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return available.value(name);
    }

    // Candidates are tried in list order, and the first one that answers is returned. Being on the
    // bus is not enough, but checking membership first avoids the long wait for an application
    // that is absent.
    QString GetExistConnect(AppManager::AppID appId, std::function<void()> delivered, std::function<void()> failed)
    {
        if (!AppManager::IsProcessRunning(appId))
            return QString();
        for (const auto& entry : AppManager::GetOrderedListAppInfo(appId, customization, compare)) {
            const ProductAppID id(entry.first.ToString());
            const QString candidate = id.ToString();
            if (!id.IsValid() || !context->HasMember(candidate))
                continue;
            const QByteArray request = DefaultProtocol::RequestAvailability(ownName);
            // Drops an answer left from an earlier call, which would otherwise count at once. It
            // is cleared once per candidate, not per request, so a late answer to the first
            // request still counts during the second.
            available[candidate] = false;
            for (int i = 0; i < availabilityRequests; ++i) {
                SendMessage(candidate, request, delivered, failed);
                if (WaitForAnswer(candidate))
                    return candidate;
            }
        }
        return QString();
    }

    QString GetOrCreateConnect(AppManager::AppID appId, const QStringList& arguments, std::function<void()> delivered,
                               std::function<void()> failed)
    {
        const QString existing = GetExistConnect(appId, delivered, failed);
        if (!existing.isEmpty())
            return existing;
        const QString processName = AppManager::GetProcessName(appId);
        for (const auto& entry : AppManager::GetOrderedListAppInfo(appId, customization, compare)) {
            const ProductAppID id(entry.first.ToString());
            // No process name, no program: an empty name never makes a folder a program.
            const QString program = processName.isEmpty() ? QString() : (entry.second / processName.toStdString()).ToQString();
            if (!id.IsValid() || program.isEmpty() || !QFileInfo::exists(program))
                continue;
            // A running program that did not answer is not started a second time. In later rounds
            // this also stops at a program launched one round earlier that is still running but
            // did not join in time.
            if (AppManager::IsProcessRunning(appId)) {
                LOG(ERROR) << "Process with name " << processName.toStdString() << " already run";
                return QString();
            }
            AppManager::RunProcess(appId, entry.second, arguments);
            // Joining does not end the search: the handshake runs again, so a name is returned
            // only after an application has answered.
            if (context->WaitMember(id.ToString(), launchWaitMs))
                return GetExistConnect(appId, delivered, failed);
            LOG(ERROR) << "Can't run the " << id.ToString().toStdString();
        }
        return QString();
    }

    // Looks only at files on disk, so it neither needs the bus nor waits.
    bool HasProgram(AppManager::AppID appId)
    {
        const QString processName = AppManager::GetProcessName(appId);
        if (processName.isEmpty())
            return false;
        for (const auto& entry : AppManager::GetOrderedListAppInfo(appId, customization, compare))
            if (QFileInfo::exists((entry.second / processName.toStdString()).ToQString()))
                return true;
        return false;
    }

    // Null until the IPCController constructor sets it, so nothing may be sent before then.
    std::shared_ptr<Bazaar::Context> context;
    std::shared_ptr<DefaultProtocol> protocol;
    QString ownName;
    // Delivered first, failed second, for messages whose result is still awaited.
    QMap<Bazaar::MessageId, QPair<std::function<void()>, std::function<void()>>> callbacks;
    // Connect ids that announced themselves with START_FROM; entries stay after the sender quits.
    QMap<QString, bool> startedFrom;
    QMap<QString, bool> available;
    std::shared_ptr<AppManager::CompareFunction> compare;
    std::shared_ptr<ICustomizationManager> customization;
    // The bus sender of the message being parsed.
    QString sender;
};

IPCController::IPCController(std::shared_ptr<ICustomizationManager> customization,
                             std::shared_ptr<AppManager::CompareFunction> compare, const QString& name)
    : m_impl(std::make_shared<Impl>(std::move(customization), std::move(compare)))
{
    const QString member = name.isEmpty() ? m_impl->ownName : name;
    // The context takes the Impl as its listener, so it can be made only once the shared pointer
    // to the Impl exists.
    m_impl->context =
        std::make_shared<Bazaar::Context>(QString::fromLatin1(CONTEXT_NAME_FOR_ALL_PRODUCT), member, m_impl, 0);
}

IPCController::~IPCController()
{
    // The bus goes last, after everything its listener holds.
    std::shared_ptr<Bazaar::Context> context = std::move(m_impl->context);
    m_impl.reset();
    context.reset();
}

std::shared_ptr<DefaultProtocol> IPCController::GetProtocol() const
{
    return m_impl->protocol;
}

void IPCController::SendIPCMessage(AppManager::AppID appId, const QByteArray& message, std::function<void()> delivered,
                                   std::function<void()> failed)
{
    // The empty function keeps the caller's delivered for the message itself, while failed also
    // goes with the availability requests sent on the way.
    const QString name = m_impl->GetOrCreateConnect(appId, QStringList(), [] {}, failed);
    if (!name.isEmpty())
        m_impl->SendMessage(name, message, delivered, failed);
    else if (failed)
        failed();
}

// Not a passive look-up: it sends availability requests and can block for the whole handshake
// while events keep running.
bool IPCController::IsConnected(AppManager::AppID appId)
{
    return !m_impl->GetExistConnect(appId, nullptr, nullptr).isEmpty();
}

bool IPCController::IsStartedFrom(AppManager::AppID appId)
{
    for (const auto& entry : AppManager::GetOrderedListAppInfo(appId, m_impl->customization, m_impl->compare))
        if (entry.first.IsValid() && m_impl->startedFrom.value(entry.first.ToString()))
            return true;
    return false;
}

bool IPCController::IsAvailable(AppManager::AppID appId)
{
    return m_impl->HasProgram(appId);
}

bool IPCController::IsAlone() const
{
    QStringList members = m_impl->context->Members();
    members.removeAll(m_impl->ownName);
    return members.isEmpty();
}

// The callbacks go with the availability requests, as no further message is sent once the
// application is reached.
void IPCController::Run(AppManager::AppID appId, const QStringList& arguments, std::function<void()> delivered,
                        std::function<void()> failed)
{
    m_impl->GetOrCreateConnect(appId, arguments, std::move(delivered), std::move(failed));
}

} // namespace App
} // namespace Brenic
