// The application's side of the maker-wide message bus: joins it under the application's connect id,
// answers availability requests, routes every received message into the text protocol, and can reach
// a sibling application by its AppID (find one that answers, launch one when none runs, send it a
// command with callbacks for delivery and failure).
#pragma once

#include "IPC/IPCController/AppManager.h"
#include "IPC/Protocols/DefaultProtocol/DefaultProtocol.h"
#include "framework/ICustomizationManager.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Brenic {
namespace App {

class IPCController {
public:
    // The name of the bus that every application of the maker joins.
    static const char* const CONTEXT_NAME_FOR_ALL_PRODUCT;

    // Joins the bus under the name, or under the connect id when the name is empty.
    IPCController(std::shared_ptr<ICustomizationManager> customization,
                  std::shared_ptr<AppManager::CompareFunction> compare, const QString& name);
    virtual ~IPCController();

    std::shared_ptr<DefaultProtocol> GetProtocol() const;
    void SendIPCMessage(AppManager::AppID appId, const QByteArray& message, std::function<void()> delivered,
                        std::function<void()> failed);
    bool IsConnected(AppManager::AppID appId);
    bool IsStartedFrom(AppManager::AppID appId);
    bool IsAvailable(AppManager::AppID appId);
    // Whether no other application is on the bus.
    bool IsAlone() const;
    void Run(AppManager::AppID appId, const QStringList& arguments, std::function<void()> delivered,
             std::function<void()> failed);

    class Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace App
} // namespace Brenic
