/*
 * Holds one engine that is both a bus client and a handler of the protocol that client feeds.
 * Commands parsed in the IPCController base come back to the engine's own overrides, which log
 * membership changes or switch the preset page. The static functions manage the single instance
 * without locking.
 */
#include "IPC/IPCController/Controller.h"

#include "Application/ConverterApplication.h"
#include "Presets/PresetsController.h"

#include <glog/logging.h>

namespace IPC {

Controller* Controller::s_instance = nullptr;

namespace {
std::shared_ptr<Brenic::App::ICustomizationManager> Customization()
{
    auto* app = ConverterApplication::Instance();
    return app ? app->GetCustomizationManager() : nullptr;
}
} // namespace

Controller::Engine::Engine() : Brenic::App::IPCController(Customization(), nullptr, QString())
{
    // The protocol belongs to the base class, so registration has to wait until the base is built.
    GetProtocol()->RegisterEventHandler(this);
}

Controller::Engine::~Engine()
{
    // Done before the base destructor runs, so that no event during bus teardown reaches a
    // half-destroyed engine.
    GetProtocol()->UnregisterEventHandler(this);
}

void Controller::Engine::OnNewApplication(const QString& name)
{
    VLOG(30) << "OnNewMember: " << name.toStdString();
}

void Controller::Engine::OnApplicationQuit(const QString& name)
{
    VLOG(30) << "OnMemberQuit: " << name.toStdString();
}

void Controller::Engine::OnSwitchPresetsTab(const QString& tabId)
{
    auto* app = ConverterApplication::Instance();
    if (std::shared_ptr<Brenic::PresetsController> presets = app ? app->GetPresetsController() : nullptr)
        presets->SwitchPresetsTab(tabId.toUtf8().toStdString());
}

void Controller::Engine::RunModule(Brenic::App::AppManager::AppID appId, const QStringList& arguments)
{
    Run(
        appId, arguments, [] {}, [appId] { LOG(ERROR) << "Can't run " << int(appId); });
}

Controller::Controller() : m_engine(new Engine()) {}

Controller::~Controller()
{
    delete m_engine;
}

Controller* Controller::Instance()
{
    if (!s_instance)
        s_instance = new Controller();
    return s_instance;
}

void Controller::Destroy()
{
    Controller* instance = s_instance;
    // Cleared before the delete, so Exists already reports false while the engine shuts down.
    s_instance = nullptr;
    delete instance;
}

bool Controller::Exists()
{
    return s_instance != nullptr;
}

bool Controller::IsAlone() const
{
    return m_engine->IsAlone();
}

} // namespace IPC
