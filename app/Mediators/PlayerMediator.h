// Assembles the preview player and the effect editor and keeps them in step with the list: creates
// the effect mediator and the player controller, gives the controller the player window's stack and
// control panel, joins the main window, the editor, the controller and the window, and answers the
// list's item events (the current item, the selection, the requests to show the player, the editor
// or the audio editor), blocking during conversion, full screen and its Esc key, preset changes
// and snapshots. The effect mediator (and its controller) exist from the start; the player window,
// the controller and their wiring are built after the main window's first paint, in a few turns of
// the event loop, or at once by the first event that needs them.
#pragma once

#include "Application/Constants.h"
#include "Player/PlayerViewMode.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <string>

class QAction;
class QTimer;

namespace Brenic {

namespace App {
class HotkeyManager;
class ISettingsManager;
}
class EffectMediator;
class MainForm;
class PlayerController;
class PlayerEffectCoordinator;
class PlayerWidget;
class Transcoder;
class TranscoderDataItemInfo;

class PlayerMediator : public QObject {
    Q_OBJECT
public:
    PlayerMediator(MainForm& mainWindow, const std::shared_ptr<Transcoder>& transcoder,
                   const std::shared_ptr<App::HotkeyManager>& hotkeys);
    ~PlayerMediator() override;

    const std::shared_ptr<EffectMediator>& GetEffectMediator() const { return m_effectMediator; }
    // The preview's controller; the player side is built first when it is not yet.
    PlayerController* GetPlayerController();
    // Whether the player window, its controller and their wiring have been built (they are built
    // after the main window's first paint, or at once when something needs them earlier).
    bool IsPlayerSideBuilt() const { return m_playerWindow != nullptr; }
    // The item the player shows; empty when none.
    const std::string& GetCurrentItem() const { return m_currentItem; }
    bool IsFullScreen() const { return m_fullScreen; }

    // Kept for a caption rule of the playing file; the caption is set when the player or editor opens.
    void UpdatePlayerWindowTitle();
    // The preset changed: the effects hear of it and the item shown is loaded again.
    void Update();

    void PlayerSetDataItem(const std::string& uid);
    void PlayerUpdateDataItem(const std::string& uid);
    void PlayerRemoveFile();

    // The name a snapshot of the current item is proposed under: the source's base name in the
    // folder with the format's suffix, numbered " (1)", " (2)" ... past existing files.
    static QString FreeSnapshotName(const QString& folder, const QString& baseName, const QString& format);

public slots:
    // Builds the player window (through the main window), the controller and their wiring, unless
    // built already.
    void EnsurePlayerSide();
    void OnPresetConfigured();
    void OnPlayerViewModeChanged(Brenic::PlayerViewMode selectedModeIndex);
    void OnToggleFullScreenMode(bool state);
    void OnPlayingFileChanged(const QString& title, bool hasVideo);
    void OnSelectedItemsChanged(QList<std::string> selectedItems);
    void OnShowPlayer();
    void OnShowEditor();
    void OnSaveSnapshot();
    void OnGoWindowed();
    void OnItemClicked(const std::string& uid);
    void OnItemChange(const std::string& uid);
    void OnItemAboutToRemove(const std::string& uid);
    void OnCurrentItemChanged(const std::string& uid);
    void OnBlockInterface(bool block);
    void OnOpenEditorClicked();
    void OnOpenAudioEditor();

signals:
    void NeedToTrackShowPlayer(bool editorMode);

private slots:
    // The main window has built its player window: the rest of the player side joins it, unless
    // the window was built as a step of the build after the first paint.
    void OnPlayerWidgetBuilt();
    // The next step of the build after the first paint, each in a turn of the event loop of its own.
    void BuildNextStep();

private:
    // The player side joins the main window's player window (built now if it is not yet).
    void BuildPlayerSide();
    // The model's record of the item; its uid is empty when the model does not hold it.
    TranscoderDataItemInfo Item(const std::string& uid) const;
    bool IsUsable(const std::string& uid) const;
    void ShowEditor();
    void SaveSnapshot();
    // The snapshot's folder: the stored one while it exists, else the library folder (made when missing).
    QString SnapshotFolder() const;
    void SetCaption(const TranscoderDataItemInfo& item, const char* view);

    MainForm& m_mainWindow;
    std::string m_currentItem;
    std::shared_ptr<PlayerController> m_playerController;
    std::shared_ptr<EffectMediator> m_effectMediator;
    std::shared_ptr<App::ISettingsManager> m_settings;
    bool m_fullScreen = false;
    PlayerWidget* m_playerWindow = nullptr;
    std::shared_ptr<Transcoder> m_transcoder;
    // The hotkeys the player window shares with the main window (the top mediator owns them).
    std::weak_ptr<App::HotkeyManager> m_hotkeys;
    QAction* m_exitFullScreen = nullptr;  // the Esc key's command, a child of the player window
    PlayerEffectCoordinator* m_effectCoordinator = nullptr;  // a Qt child of the player controller
    // The build after the first paint goes in steps (the window, its effects panel, each of its
    // pages, their polish, the controller and the wiring), so that input and paints get in between; whatever needs the player
    // side in the meantime builds the rest at once, and the later steps then find nothing to do.
    enum class BuildStep { Window, EffectPages, EffectPage, EffectPagesPolish, Wiring, Done };
    BuildStep m_nextStep = BuildStep::Window;
    bool m_windowStep = false;  // within the window's step: its PlayerWidgetBuilt builds no more
    bool m_openglSettled = false; // the wiring's step has waited its turn behind the GL driver's load
    QTimer* m_stepTimer = nullptr;
};

} // namespace Brenic
