// The top-level window of the preview player and of the effect editor: the player stack (the
// controller puts its pages there), the preview label, the control panel and, for the editor, the
// effects tool bar and the effect settings pages. It shows in two layouts (player, editor) and two
// window modes (normal, full screen): application-modal while windowed, with only the close button
// usable; nothing of the title bar usable in full screen. The main window creates it without a
// parent and owns it; the mediators reach its parts through the getters.
#pragma once

#include "PlayerWindow/PlayerState.h"

#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;

namespace Brenic {

class EffectsToolBar;
class EffectsWidget;
class PlayerControlPanel;
class Ui_PlayerWidget;

class PlayerWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlayerWidget(QWidget* parent = nullptr);
    ~PlayerWidget() override;

    // Makes the effect settings panel in its column, its pages still empty; nothing when it exists.
    // The window is made without it: it is made by this call, by BuildNextEffectPage, by the first
    // GetEffectsWidget or ShowEffectPages, or when the window shows, whichever comes first.
    void BuildEffectPages();
    // Makes the panel if it is missing and the next of its pages; true while pages are left to
    // make. The player mediator makes the panel and then each page in a turn of the event loop of
    // its own, after the window's. GetEffectsWidget, ShowEffectPages and the window's show make
    // whatever is left at once.
    bool BuildNextEffectPage();
    // The panel and all its pages are made.
    bool HasEffectPages() const;
    // Shows the effect settings pages in their panel (they appear with the window), which polishes
    // them now rather than at the window's first show; makes them first if they do not exist. Done
    // by the first ShowPlayerWindow at the latest; the player mediator calls it earlier, in a turn
    // of the event loop of its own.
    void ShowEffectPages();

    QStackedWidget* GetPlayerStackedWidgetFromPlayer() const;
    PlayerControlPanel* GetPlayerPlaybackControlPanelFromPlayer() const;
    EffectsWidget* GetEffectsWidget() const;
    EffectsToolBar* GetEffectsToolBar() const;
    // The column holding the effect settings pages.
    QWidget* GetEffectsEditPanel() const;
    QLabel* GetPreviewLabel() const;

    PlayerState GetPlayerState() const { return m_state; }
    bool IsFullScreenMode() const { return m_fullScreen; }
    // Asked before the window closes; a false answer keeps it open (an edit the user still wants).
    void SetCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
    // Re-shows the window in the other mode with the current layout; nothing for the current mode.
    void ToggleFullScreen(bool fullScreen);

public slots:
    void ShowPlayerWindow(Brenic::PlayerState state);
    void ShowPreviewLabel(bool show);
    void ShowCutMarkers();
    void HideCutMarkers();

signals:
    // The user (or a caller of close()) closed the window; a switch of mode is not a close.
    void PlayerWasClosed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowNormalWindow();
    void ShowFullScreenWindow();
    // The control panel's widest in full screen: the window's width, less the effect pages beside it.
    void FitPanelToFullScreen();
    // The window's flags for the title bar's buttons, with or without the close button.
    static Qt::WindowFlags TitleBarFlags(bool closeEnabled);
    // Which buttons of the title bar the window manager offers: close only, or none.
    void SetTitleBarButtons(bool closeEnabled);
    void SetDoneEnabled(bool enabled);

    std::unique_ptr<Ui_PlayerWidget> m_ui;
    bool m_fullScreen = false;
    // Where the window stood before it went full screen; invalid while there is nothing to restore.
    QRect m_windowedGeometry;
    PlayerState m_state = PlayerState::Editor;
    std::function<bool()> m_closeGuard;
};

} // namespace Brenic
