#include "Application/FontConfigLoader.h"

#include "Application/ProcessorPlacement.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <fontconfig/fontconfig.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <system_error>

namespace Brenic {
namespace App {

void LoadFontConfiguration()
{
    // The application object sets the process's locale from the environment (setlocale) while this
    // runs; this thread reads the same locale through a locale of its own, so that it reads nothing
    // that the other thread writes. The configuration's numbers and messages come out as they do
    // on the GUI thread after that setlocale; an environment that names no valid locale gives "C"
    // there as here.
    locale_t own = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (!own)
        own = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t before = own ? uselocale(own) : static_cast<locale_t>(0);
    // A failure (no configuration, no fonts) leaves nothing behind: Qt's own first call tries again
    // and reports it as it does without this.
    FcInit();
    if (own) {
        uselocale(before);
        freelocale(own);
    }
}

void PrepareFontDatabase()
{
    QFont font = QGuiApplication::font();
    // A font of its own: a copy shares the application font's private part, which caches the font
    // engine of the thread that used it last, with every widget's font on the GUI thread. Setting a
    // property detaches it; the family is the same, so are the database's look-ups.
    font.setFamily(font.family());
    // The metrics load the font: the database is filled and the family's fallbacks sorted on the way.
    QFontMetrics(font).height();
}

bool MayLoadFontConfigurationAside()
{
    return std::getenv("DESKTOP_STARTUP_ID") == nullptr;
}

FontConfigLoader::FontConfigLoader(std::function<void()> load, std::function<void()> threadBegins)
    : m_load(std::move(load))
{
    if (!m_load || !MayLoadFontConfigurationAside())
        return;
    try {
        m_thread = BeginOffTheCallersProcessor([this, threadBegins = std::move(threadBegins)] {
            if (threadBegins)
                threadBegins();
            if (m_claimed.exchange(true))
                return;
            RunLoad();
            RunPreparation();
        });
        m_began = true;
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the configuration at the first font, as without this.
    }
}

FontConfigLoader::~FontConfigLoader()
{
    Wait();
}

void FontConfigLoader::RunLoad()
{
    try {
        m_load();
    } catch (...) {
        // Qt loads the configuration itself at the first font.
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loaded = true;
    m_loadedChanged.notify_all();
}

void FontConfigLoader::RunPreparation()
{
    std::function<void()> prepare;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_applicationChanged.wait(lock, [this] { return m_applicationMade || m_leaving; });
        if (m_leaving)
            return;
        prepare = std::move(m_prepare);
    }
    try {
        if (prepare)
            prepare();
    } catch (...) {
        // Qt prepares its fonts itself at the GUI thread's first font.
    }
}

void FontConfigLoader::ApplicationMade(std::function<void()> prepare)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_leaving || m_applicationMade)
        return;
    m_prepare = std::move(prepare);
    m_applicationMade = true;
    m_applicationChanged.notify_all();
}

void FontConfigLoader::TakeLoad()
{
    if (!m_began)
        return;
    if (!m_claimed.exchange(true)) {
        RunLoad();
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_loadedChanged.wait(lock, [this] { return m_loaded; });
}

void FontConfigLoader::Wait()
{
    if (!m_thread.joinable())
        return;
    // A load or a preparation not begun yet is left: nothing needs a font any more.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_leaving = true;
        m_applicationChanged.notify_all();
    }
    m_claimed.exchange(true);
    m_thread.join();
}

} // namespace App
} // namespace Brenic
