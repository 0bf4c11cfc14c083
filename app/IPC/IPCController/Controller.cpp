#include "IPC/IPCController/Controller.h"

#include <glog/logging.h>

namespace IPC {

namespace {
Controller::Engine* g_instance = nullptr;
}

Controller::Engine::Engine()
{
    LOG(INFO) << "IPC controller created";
}

Controller::Engine::~Engine()
{
    LOG(INFO) << "IPC controller destroyed";
}

Controller::Engine* Controller::Instance()
{
    if (!g_instance)
        g_instance = new Engine();
    return g_instance;
}

void Controller::Destroy()
{
    Engine* instance = g_instance;
    g_instance = nullptr;
    delete instance;
}

bool Controller::Exists()
{
    return g_instance != nullptr;
}

} // namespace IPC
