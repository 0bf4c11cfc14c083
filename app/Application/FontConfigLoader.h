// The system's font configuration and font cache (fontconfig's), loaded on a thread of its own from
// the top of the start (the program begins it before main), while the GUI thread makes the
// application object, reads the settings and the translations: the load is a large share of the
// start and needs none of that, and the GUI thread needs its result only at its first font (the
// first widget). Once the application object
// exists, the same thread prepares Qt's font database, which all threads share, for the GUI
// thread's first font.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Brenic {
namespace App {

// fontconfig's own initialisation, as Qt's font database starts it on the first font: the same
// configuration files, the same font cache, read in the user's locale.
void LoadFontConfiguration();

// The share of the GUI thread's first font that Qt keeps for all threads, done on the calling
// thread; needs the application object. The application's font is made (on the offscreen
// platform a fontconfig substitution), Qt's font database is filled from fontconfig's fonts, and
// the fallback families of the application font's family are sorted (fontconfig's sort, kept in the
// database). Qt's font database and the application's font are guarded by Qt for use from any
// thread; the font engine made on the way is the calling thread's own and goes with it.
void PrepareFontDatabase();

// False while the process's environment is still to change under a thread that reads it: Qt's X11
// platform removes DESKTOP_STARTUP_ID from the environment as the application object is made, and
// the load reads the environment (the configuration's and the cache's folders).
bool MayLoadFontConfigurationAside();

class FontConfigLoader {
public:
    // Begins a thread that does `load`, unless there is none to be had or
    // MayLoadFontConfigurationAside() says no: then nothing runs aside, and Qt loads the configuration
    // at the first font, as without this. What `load` throws is dropped. `threadBegins` runs on the
    // thread first (the tests hold it there). The thread may run on every processor the calling
    // thread may, except the one the calling thread runs on, when there are others.
    explicit FontConfigLoader(std::function<void()> load, std::function<void()> threadBegins = {});
    // Waits for the load, as Wait() does.
    ~FontConfigLoader();
    FontConfigLoader(const FontConfigLoader&) = delete;
    FontConfigLoader& operator=(const FontConfigLoader&) = delete;

    // The GUI thread calls it before its first font, and returns with the load through. A load the
    // thread has begun is waited for: a thread that arrives at fontconfig's first initialisation
    // while another is still in it does the whole work again instead of taking the other's. A load
    // the thread has not begun yet (no core was free for it) is done here, by the calling thread,
    // and the thread then leaves it alone: waiting for a thread still to be scheduled would take
    // longer than the load.
    void TakeLoad();
    // The GUI thread calls it once the application object exists: a thread that did the load then
    // does `prepare` (PrepareFontDatabase) beside the GUI thread, which finds Qt's fonts ready at
    // its first font or waits for them there. A load the calling thread did itself (TakeLoad before
    // the thread began) leaves the preparation to Qt, as without this. What `prepare` throws is
    // dropped.
    void ApplicationMade(std::function<void()> prepare);
    // Returns once the thread has ended, having done its load or left it; one not begun by then is
    // left, and so is a preparation not begun. The GUI thread calls it before the application object
    // goes: Qt's font database releases fontconfig's configuration then, which must not happen under
    // a load or a preparation.
    void Wait();
    bool Began() const { return m_began; }

private:
    void RunLoad();
    void RunPreparation();

    std::function<void()> m_load;
    std::atomic<bool> m_claimed{false};
    std::mutex m_mutex;
    std::condition_variable m_loadedChanged;
    bool m_loaded = false;
    std::condition_variable m_applicationChanged;
    std::function<void()> m_prepare;
    bool m_applicationMade = false;
    bool m_leaving = false;
    std::thread m_thread;
    bool m_began = false;
};

} // namespace App
} // namespace Brenic
