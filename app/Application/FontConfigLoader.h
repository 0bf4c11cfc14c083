// The system's font configuration and font cache (fontconfig's), loaded on a thread of its own from
// the top of the start, while the GUI thread makes the application object, reads the settings and
// the translations: the load is a large share of the start and needs none of that, and the GUI
// thread needs its result only at its first font (the first widget).
#pragma once

#include <functional>
#include <thread>

namespace Brenic {
namespace App {

// fontconfig's own initialisation, as Qt's font database starts it on the first font: the same
// configuration files, the same font cache, read in the user's locale.
void LoadFontConfiguration();

// False while the process's environment is still to change under a thread that reads it: Qt's X11
// platform removes DESKTOP_STARTUP_ID from the environment as the application object is made, and
// the load reads the environment (the configuration's and the cache's folders).
bool MayLoadFontConfigurationAside();

class FontConfigLoader {
public:
    // Begins `load` on a thread of its own, unless there is none to be had or
    // MayLoadFontConfigurationAside() says no: then nothing runs aside, and the GUI thread loads the
    // configuration itself at its first font, as without this. What `load` throws is dropped.
    explicit FontConfigLoader(std::function<void()> load);
    // Waits for the load, as Wait() does.
    ~FontConfigLoader();
    FontConfigLoader(const FontConfigLoader&) = delete;
    FontConfigLoader& operator=(const FontConfigLoader&) = delete;

    // Returns once the load is through: at once when it is, or when it never began. The GUI thread
    // calls it before its first font, and before the application object goes (Qt's font database
    // releases fontconfig's configuration then): a thread that arrives at fontconfig's first
    // initialisation while another is still in it does the whole work again instead of taking the
    // other's, and a configuration released under a load would be loaded anew.
    void Wait();
    bool Began() const { return m_began; }

private:
    std::thread m_thread;
    bool m_began = false;
};

} // namespace App
} // namespace Brenic
