// The application's one use of the message bus for the whole run: made at the end of start-up,
// destroyed first at shutdown. Its engine joins the maker-wide bus under the application's connect id,
// answers availability requests (through the controller), and on "SWITCH_PRESET_TAB" shows the asked
// page of the preset browser; every other command is parsed and ignored.
#pragma once

#include "IPC/IPCController/IPCController.h"
#include "IPC/Protocols/DefaultProtocol/DefaultProtocolEvents.h"

namespace IPC {

class Controller {
public:
    class Engine : public Brenic::App::DefaultProtocolEvents, public Brenic::App::IPCController {
    public:
        Engine();
        ~Engine() override;
        void OnNewApplication(const QString& name) override;
        void OnApplicationQuit(const QString& name) override;
        void OnSwitchPresetsTab(const QString& tabId) override;
        void RunModule(Brenic::App::AppManager::AppID appId, const QStringList& arguments);
    };

    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // GUI thread. The first call makes the singleton, which joins the bus; later calls return it.
    static Controller* Instance();
    // Leaves the bus and deletes the singleton; does nothing when there is none.
    static void Destroy();
    static bool Exists();

    bool IsAlone() const;
    Engine* GetEngine() const { return m_engine; }

private:
    Controller();
    ~Controller();

    Engine* m_engine;
    static Controller* s_instance;
};

} // namespace IPC
