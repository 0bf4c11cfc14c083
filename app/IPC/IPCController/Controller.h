// The application's IPC singleton: made at the end of start-up, destroyed first at shutdown. For now
// its engine holds no connection to the message bus.
#pragma once

namespace IPC {

class Controller {
public:
    class Engine {
    public:
        Engine();
        ~Engine();
        Engine(const Engine&) = delete;
        Engine& operator=(const Engine&) = delete;
    };

    // GUI thread. The first call makes the engine; later calls return the same one.
    static Engine* Instance();
    // Deletes the engine; does nothing when there is none.
    static void Destroy();
    static bool Exists();
};

} // namespace IPC
