// The desktop bus backend on Qt D-Bus (../DesktopBus.h), loaded by the program at its first call.
#include "util/DesktopBus.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QVariant>

namespace {

using Brenic::Util::DesktopBus::CallResult;

// Each failure has its own result: no connection gives NoBus, an unusable remote interface
// NoService, an error reply Refused. Only Refused writes to error, so the pointer must be valid,
// and with the other results the string keeps what it held.
CallResult Call(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                const QString& method, const QVariantList& arguments, QString* error)
{
    if (!bus.isConnected())
        return CallResult::NoBus;
    QDBusInterface remote(service, path, interface, bus);
    if (!remote.isValid())
        return CallResult::NoService;
    const QDBusMessage reply = remote.callWithArgumentList(QDBus::AutoDetect, method, arguments);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        *error = reply.errorMessage();
        return CallResult::Refused;
    }
    return CallResult::Done;
}

class QtDesktopBus final : public Brenic::Util::DesktopBus::Backend {
public:
    CallResult ShowItems(const QStringList& uris, QString* error) override
    {
        return Call(QDBusConnection::sessionBus(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                    "org.freedesktop.FileManager1", "ShowItems", {uris, QString()}, error);
    }
    CallResult CallLogindManager(const QString& method, QString* error) override
    {
        // The single true is logind's interactive argument, taken by its power methods; it lets
        // the user be asked for authorization.
        return Call(QDBusConnection::systemBus(), "org.freedesktop.login1", "/org/freedesktop/login1",
                    "org.freedesktop.login1.Manager", method, {true}, error);
    }
};

} // namespace

// C linkage keeps the symbol's name unmangled and default visibility exports it, so that a loader
// can find it by name.
extern "C" __attribute__((visibility("default"))) Brenic::Util::DesktopBus::Backend* reelsmith_desktop_bus_backend()
{
    // One static object serves all calls, so the caller must not delete it.
    static QtDesktopBus backend;
    return &backend;
}
