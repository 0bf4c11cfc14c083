/*
 * Builds the parts behind the main window and joins them: appearance and language, hotkeys, the
 * conversion side and the player side. The constructor's order matters, since each later part uses
 * earlier ones, and the destructor takes them down in a matching order. Afterwards item and
 * selection changes flow from the conversion mediator to the player mediator. This object itself
 * answers update checks, the first show of the window, and changes of language and theme.
 */
#include "Mediators/Mediator.h"

#include "Application/AfterFirstPaint.h"
#include "Application/ConverterApplication.h"
#include "MainWindow/MainForm.h"
#include "Mediators/PlayerMediator.h"
#include "Mediators/TranscoderMediator.h"
#include "Statistics/StatisticsHandler.h"
#include "core/DataStream.h"
#include "core/PropertySerializer.h"
#include "engine/Transcoder.h"
#include "framework/Application.h"
#include "framework/HotkeyManager.h"
#include "framework/ICustomizationManager.h"
#include "framework/ISettingsManager.h"
#include "framework/LookAndFeelHandler.h"
#include "framework/UpdateManager.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

namespace Brenic {

const char* const Mediator::HOTKEYS_RESOURCE = ":/Clipwright/Hotkeys.json";

namespace {
// Null when there is no application, so callers check the result before they read or write a
// setting.
std::shared_ptr<App::ISettingsManager> ProductSettings()
{
    App::Application* app = App::Application::Instance();
    return app ? app->GetProductSettingsManager() : nullptr;
}
} // namespace

Mediator::Mediator(MainForm& mainWindow, const std::shared_ptr<Transcoder>& transcoder) : m_mainWindow(mainWindow)
{
    App::Application* app = App::Application::Instance();
    if (app) {
        m_customization = app->GetCustomizationManager();
        m_lookAndFeel = app->GetLookAndFeel();
    }
    // The handler is made even when there is no look-and-feel manager, because the main window is
    // given it in either case.
    m_lookAndFeelHandler =
        std::make_unique<App::LookAndFeelHandler>(m_lookAndFeel, m_mainWindow.GetLocaleMenu(), nullptr, nullptr);
    connect(&m_mainWindow, &MainForm::FirstShow, this, &Mediator::OnApplicationStarted);
    m_mainWindow.SetLookAndFeelHandler(m_lookAndFeelHandler.get());
    m_mainWindow.RestoreGeometry();

    if (m_lookAndFeel) {
        // The current language is passed on by hand here, because the observer registered below
        // hears of later changes only.
        if (m_customization)
            m_customization->SetLocale(m_lookAndFeel->GetCurrentLocale());
        m_lookAndFeel->RegisterObserver(this);
        // The language menu's entries are seen only in the open menu: they are made when it is
        // first about to open, or once the window has been painted, whichever comes first.
        if (QMenu* languages = m_mainWindow.GetLocaleMenu())
            connect(languages, &QMenu::aboutToShow, this, &Mediator::FillLanguageMenu);
        App::AfterFirstPaint(this, [this] { FillLanguageMenu(); });
    }

    // These connections are matched by text at run time. Renaming a signal or slot still compiles,
    // but the connection then fails with just a warning in the log.
    connect(&m_mainWindow, SIGNAL(CheckForUpdatesRequested()), this, SLOT(OnUpdateCheckRequested()));
    if (app)
        connect(app, SIGNAL(AutoUpdateCheckRequested()), this, SLOT(OnAutoUpdateCheckRequested()));
    if (ConverterApplication* converter = ConverterApplication::Instance())
        connect(&m_mainWindow, &MainForm::WhenCompleteModeChanged, converter,
                [converter](WhenCompleteMode mode) { converter->SetCurrentWhenCompleteMode(mode); });

    // The table and the switch are in place before any command is registered: each command then
    // gets its final key in one pass, instead of losing its key and getting the default and then
    // the table's key in three.
    m_hotkeyManager = std::make_shared<App::HotkeyManager>(nullptr);
    m_hotkeyManager->Enable(true);
    LoadHotkeys();
    // The player mediator needs the hotkey manager, and the effect mediator is obtained from the
    // player mediator. The conversion mediator is made first, so it receives the effect mediator
    // in a separate step.
    m_transcoderMediator = std::make_shared<TranscoderMediator>(this, m_mainWindow, transcoder);
    m_playerMediator = std::make_shared<PlayerMediator>(m_mainWindow, transcoder, m_hotkeyManager);
    m_transcoderMediator->SetEffectMediator(m_playerMediator->GetEffectMediator());

    TranscoderMediator* conversion = m_transcoderMediator.get();
    PlayerMediator* player = m_playerMediator.get();
    // The conversion side is the sender in this whole group: what is clicked, selected or changed
    // in the list reaches the player, and nothing goes back this way.
    connect(conversion, SIGNAL(WidgetModelItemChanged(const std::string&)), player,
            SLOT(OnItemChange(const std::string&)));
    connect(conversion, SIGNAL(ItemClicked(const std::string&)), player, SLOT(OnItemClicked(const std::string&)));
    connect(conversion, SIGNAL(SelectedItemsChanged(QList<std::string>)), player,
            SLOT(OnSelectedItemsChanged(QList<std::string>)));
    connect(conversion, SIGNAL(CurrentItemChanged(const std::string&)), player,
            SLOT(OnCurrentItemChanged(const std::string&)));
    connect(conversion, SIGNAL(PresetConfigured()), player, SLOT(OnPresetConfigured()));

    // The player mediator gives the player window the same keys when it builds that window.
    m_mainWindow.installEventFilter(m_hotkeyManager.get());
    // The filter receives the window's key events, while this call hands the manager the window's
    // own commands.
    m_hotkeyManager->InitHotkeysFromQWidget(&m_mainWindow);

    m_statisticsHandler = m_transcoderMediator->GetStatisticsHandler();
    // The handler is read through the member at the time of the signal, not captured, so the
    // lambda holds no share of it that would outlast the reset in the destructor.
    connect(player, &PlayerMediator::NeedToTrackShowPlayer, this,
            [this](bool editorMode) { m_statisticsHandler->TrackShowPlayer(editorMode); });
    connect(&m_mainWindow, &MainForm::NeedToTrackOpenGLChange, this,
            [this](bool software) { m_statisticsHandler->TrackOpenGLChange(software); });
}

Mediator::~Mediator() noexcept
{
    // This releases this object's share before the conversion mediator it came from is destroyed.
    m_statisticsHandler.reset();
    if (m_lookAndFeel)
        m_lookAndFeel->UnregisterObserver(this);
    m_mainWindow.SaveGeometry();
    // The conversion side goes before the player side.
    m_transcoderMediator.reset();
    // The conversion mediator was given the effect mediator out of this one, and it is gone by
    // now.
    m_playerMediator.reset();
    m_hotkeyManager.reset();
    // The main window holds a plain pointer to the handler, so it is cleared before the handler is
    // destroyed.
    m_mainWindow.SetLookAndFeelHandler(nullptr);
    m_lookAndFeelHandler.reset();
    m_lookAndFeel.reset();
    m_customization.reset();
}

void Mediator::FillLanguageMenu()
{
    if (m_languageMenuFilled || !m_lookAndFeel)
        return;
    // Two triggers lead here, the opening menu and the first paint. The flag makes the later one
    // return at once, so the language entries are not built twice.
    m_languageMenuFilled = true;
    if (QMenu* languages = m_mainWindow.GetLocaleMenu())
        disconnect(languages, &QMenu::aboutToShow, this, &Mediator::FillLanguageMenu);
    // The choices current now: a change made before is already the manager's.
    m_lookAndFeelHandler->SetLocaleList(m_lookAndFeel->GetLocales());
    // The entries must exist before one of them can be marked, so the list is set first.
    m_lookAndFeelHandler->SelectLocale(m_lookAndFeel->GetCurrentLocale());
    m_lookAndFeelHandler->SelectTheme(m_lookAndFeel->GetCurrentTheme());
}

void Mediator::LoadHotkeys()
{
    QFile file(HOTKEYS_RESOURCE);
    // Without the resource the manager gets no table and the function ends quietly.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    try {
        const QByteArray bytes = file.readAll();
        // The text ends at the first zero byte, or at the end of the file if there is none. A file
        // of 100 bytes with a zero at position 60 gives 60 characters.
        const std::string text(bytes.constData(), strnlen(bytes.constData(), size_t(bytes.size())));
        Core::Property table{std::string()};
        Core::PropertySerializer::Deserialize(table, Core::DataInputString::Create(text), true);
        // Reached only after the table has been read completely. A parsing error jumps to the
        // handler below, so the manager is never given half a table.
        m_hotkeyManager->LoadHotkeys(table, false);
    } catch (const std::exception& e) {
        LOG(ERROR) << "Failed to load hotkeys from the Hotkeys.json file, reason: " << boost::diagnostic_information(e);
    }
}

void Mediator::UpdatePlayer()
{
    if (m_playerMediator)
        m_playerMediator->Update();
}

void Mediator::OnAutoUpdateCheckRequested()
{
    CheckForUpdates(true);
}

void Mediator::OnUpdateCheckRequested()
{
    CheckForUpdates(false);
}

void Mediator::OnApplicationStarted()
{
    App::Application* app = App::Application::Instance();
    // The crash notice comes before the search for devices, and is skipped when no crash is
    // waiting to be reported.
    if (app && app->HasUnreportedCrash())
        m_mainWindow.ShowContactSupportOnCrash();
    m_mainWindow.DetectDevices(false);
}

void Mediator::CheckForUpdates(bool automatic)
{
    std::vector<App::IUpdateManagerObserver*> observers;
    if (m_statisticsHandler)
        observers.push_back(m_statisticsHandler.get());
    // A check the user asked for skips this test. An automatic one needs the product settings and
    // their auto-update switch; if the settings are missing it is not made.
    if (automatic) {
        const std::shared_ptr<App::ISettingsManager> product = ProductSettings();
        if (!product ||
            !product->GetBool(App::ISettingsManager::KEY_AUTOUPDATE, App::ISettingsManager::DEFAULT_AUTOUPDATE))
            return;
    }
    App::UpdateManager::CheckForUpdates(&m_mainWindow, automatic, std::function<QWidget*()>(), observers);
}

void Mediator::OnLocaleChanged(const std::string& locale)
{
    // The new language is set before the window is customised, so its texts are taken in that
    // language.
    if (m_customization) {
        m_customization->SetLocale(locale);
        m_customization->CustomizeWidget(&m_mainWindow);
    }
    if (const std::shared_ptr<App::ISettingsManager> product = ProductSettings())
        product->SetString(App::ILookAndFeelManager::locale, locale);
    // This object starts observing before its two mediators are made, so a change that arrives in
    // between finds them null.
    if (m_playerMediator)
        m_playerMediator->UpdatePlayerWindowTitle();
    if (m_transcoderMediator)
        m_transcoderMediator->UpdateDestinationList();
}

void Mediator::OnThemeChanged(const std::string& theme)
{
    if (m_lookAndFeel) {
        // The style sheet is set for the whole application first, and the theme scopes are applied
        // again on top of it.
        qApp->setStyleSheet(QString::fromLatin1(m_lookAndFeel->GetStyleSheet().c_str()));
        App::ReapplyThemeScopes(*m_lookAndFeel);
    }
    if (const std::shared_ptr<App::ISettingsManager> product = ProductSettings())
        product->SetString(App::ILookAndFeelManager::theme, theme);
    if (m_transcoderMediator)
        m_transcoderMediator->UpdateCapabilities();
}

} // namespace Brenic
