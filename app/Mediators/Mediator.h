// The top of the object tree under the main window: the language menu's handler, the window's
// geometry, the hotkeys, the conversion mediator and the player mediator, joined together; it also
// applies language and theme changes, starts update checks and reacts to the window's first show.
#pragma once

#include "framework/ILookAndFeelManager.h"

#include <QObject>
#include <memory>
#include <string>

namespace Brenic {

namespace App {
class HotkeyManager;
class ICustomizationManager;
class LookAndFeelHandler;
}
class MainForm;
class PlayerMediator;
class StatisticsHandler;
class Transcoder;
class TranscoderMediator;

class Mediator : public QObject, public App::ILookAndFeelObserver {
    Q_OBJECT
public:
    // Where the hotkey table is read from.
    static const char* const HOTKEYS_RESOURCE;

    Mediator(MainForm& mainWindow, const std::shared_ptr<Transcoder>& transcoder);
    ~Mediator() noexcept override;
    Mediator(const Mediator&) = delete;
    Mediator& operator=(const Mediator&) = delete;

    void CheckForUpdates(bool automatic);

    void OnLocaleChanged(const std::string& locale) override;
    void OnThemeChanged(const std::string& theme) override;

    TranscoderMediator* GetTranscoderMediator() const { return m_transcoderMediator.get(); }
    PlayerMediator* GetPlayerMediator() const { return m_playerMediator.get(); }
    App::HotkeyManager* GetHotkeyManager() const { return m_hotkeyManager.get(); }

signals:
    void WidgetModelItemChanged(const std::string& itemUid);
    void WidgetModelItemPresetChanged(const std::string& itemUid);

public slots:
    void UpdatePlayer();
    void OnAutoUpdateCheckRequested();
    void OnUpdateCheckRequested();
    void OnApplicationStarted();

private:
    // Makes the language menu's entries, once, with the current language checked.
    void FillLanguageMenu();
    // Reads the hotkey table from the resources into the hotkey manager.
    void LoadHotkeys();

    MainForm& m_mainWindow;
    std::shared_ptr<App::ICustomizationManager> m_customization;
    std::shared_ptr<App::ILookAndFeelManager> m_lookAndFeel;
    std::unique_ptr<App::LookAndFeelHandler> m_lookAndFeelHandler;
    std::shared_ptr<App::HotkeyManager> m_hotkeyManager;
    std::shared_ptr<StatisticsHandler> m_statisticsHandler;
    std::shared_ptr<PlayerMediator> m_playerMediator;
    std::shared_ptr<TranscoderMediator> m_transcoderMediator;
    bool m_languageMenuFilled = false;
};

} // namespace Brenic
