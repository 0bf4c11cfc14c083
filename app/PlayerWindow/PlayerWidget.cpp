#include "PlayerWindow/PlayerWidget.h"

#include "EffectPanels/EffectsToolBar.h"
#include "EffectPanels/EffectsWidget.h"
#include "Player/PlayerControlPanel.h"
#include "PlayerWindow/PlayerWidgetForm.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QStackedWidget>

namespace Brenic {

// The window gets its flags with its construction, before its children exist: changing a window's
// flags later re-parents it, and every child polished by then is styled again.
PlayerWidget::PlayerWidget(QWidget* parent)
    : QWidget(parent, TitleBarFlags(true)), m_ui(std::make_unique<Ui_PlayerWidget>())
{
    qRegisterMetaType<PlayerState>();
    m_ui->setupUi(this);
    SetTitleBarButtons(true);
    setWindowModality(Qt::ApplicationModal);
}

PlayerWidget::~PlayerWidget() = default;

void PlayerWidget::BuildEffectPages()
{
    m_ui->setupEffectPages();
}

bool PlayerWidget::BuildNextEffectPage()
{
    m_ui->setupEffectPages();
    return m_ui->effectsWidget->MakeNextPage();
}

bool PlayerWidget::HasEffectPages() const
{
    return m_ui->effectsWidget != nullptr && m_ui->effectsWidget->HasAllPages();
}

void PlayerWidget::ShowEffectPages()
{
    GetEffectsWidget()->show();
}

QStackedWidget* PlayerWidget::GetPlayerStackedWidgetFromPlayer() const { return m_ui->playerStackedWidget; }
PlayerControlPanel* PlayerWidget::GetPlayerPlaybackControlPanelFromPlayer() const
{
    return m_ui->playerPlaybackControlPanel;
}
EffectsWidget* PlayerWidget::GetEffectsWidget() const
{
    // Whoever reaches for the pages before their own step gets them made now.
    m_ui->setupEffectPages();
    m_ui->effectsWidget->MakeAllPages();
    return m_ui->effectsWidget;
}
EffectsToolBar* PlayerWidget::GetEffectsToolBar() const { return m_ui->effectsToolBar; }
QWidget* PlayerWidget::GetEffectsEditPanel() const { return m_ui->effectsEditPanel; }
QLabel* PlayerWidget::GetPreviewLabel() const { return m_ui->playerPreviewLabel; }

void PlayerWidget::ShowPlayerWindow(PlayerState state)
{
    ShowEffectPages();
    m_state = state;
    if (m_fullScreen)
        ShowFullScreenWindow();
    else
        ShowNormalWindow();
}

void PlayerWidget::ShowNormalWindow()
{
    m_ui->playerPlaybackControlPanel->UpdateRangeBetweenMarkers();
    m_ui->playerPlaybackControlPanel->UpdateUndoRedoState();
    // Modality and window hints take effect when the window is shown, so both are set first.
    SetTitleBarButtons(true);
    setWindowModality(Qt::ApplicationModal);
    showNormal();
    // Back from full screen: the place and size the window had before. The window is hidden
    // between the two modes, so a window manager does not restore them itself.
    if (m_windowedGeometry.isValid()) {
        setGeometry(m_windowedGeometry);
        m_windowedGeometry = QRect();
    }
    SetDoneEnabled(true);
    if (m_state == PlayerState::Editor)
        m_ui->playerStackedWidget->setMinimumWidth(width() - m_ui->effectsEditPanel->width());
}

void PlayerWidget::ShowFullScreenWindow()
{
    SetTitleBarButtons(false);
    setWindowModality(Qt::NonModal);
    showFullScreen();
    PlayerControlPanel* panel = m_ui->playerPlaybackControlPanel;
    FitPanelToFullScreen();
    if (m_state == PlayerState::Editor)
        m_ui->playerStackedWidget->setMinimumWidth(panel->width());
    // The editor is left through the window mode first.
    SetDoneEnabled(m_state != PlayerState::Editor);
    panel->UpdateRangeBetweenMarkers();
    panel->UpdateUndoRedoState();
}

void PlayerWidget::FitPanelToFullScreen()
{
    const int w = width();
    PlayerControlPanel* panel = m_ui->playerPlaybackControlPanel;
    if (m_state == PlayerState::Editor)
        panel->setMaximumWidth(w - m_ui->effectsEditPanel->width());
    else
        panel->setMaximumWidth(w);
}

void PlayerWidget::ToggleFullScreen(bool fullScreen)
{
    if (fullScreen == m_fullScreen)
        return;
    m_fullScreen = fullScreen;
    if (fullScreen && isVisible())
        m_windowedGeometry = geometry();
    // A hide, not a close: the window only changes its mode.
    hide();
    setWindowModality(Qt::NonModal);
    ShowPlayerWindow(m_state);
}

Qt::WindowFlags PlayerWidget::TitleBarFlags(bool closeEnabled)
{
    // Linux window managers take the title bar's buttons from the window's hints: while windowed the
    // window can be closed but neither maximised nor minimised (it is modal, and a minimised modal
    // window would leave the program unusable); in full screen there is no title bar to use.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeEnabled)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    return flags;
}

void PlayerWidget::SetTitleBarButtons(bool closeEnabled)
{
    const Qt::WindowFlags flags = TitleBarFlags(closeEnabled);
    if (windowFlags() != flags)
        setWindowFlags(flags);
}

void PlayerWidget::SetDoneEnabled(bool enabled)
{
    GetEffectsWidget()->GetActionDone()->setEnabled(enabled);
}

void PlayerWidget::ShowPreviewLabel(bool show)
{
    m_ui->playerPreviewLabel->setVisible(show);
}

void PlayerWidget::ShowCutMarkers()
{
    m_ui->playerPlaybackControlPanel->ShowCutMarkers();
}

void PlayerWidget::HideCutMarkers()
{
    m_ui->playerPlaybackControlPanel->HideCutMarkers();
}

void PlayerWidget::resizeEvent(QResizeEvent* event)
{
    // A window manager gives the full-screen size some time after the window asked for it (X11
    // answers asynchronously), so the panel's width follows each size the full-screen window gets.
    if (m_fullScreen)
        FitPanelToFullScreen();
    if (m_state == PlayerState::Editor)
        m_ui->playerStackedWidget->setMinimumWidth(width() - m_ui->effectsEditPanel->width());
    QWidget::resizeEvent(event);
}

void PlayerWidget::closeEvent(QCloseEvent* event)
{
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    m_ui->playerPlaybackControlPanel->setEnabled(false);
    emit PlayerWasClosed();
    QWidget::closeEvent(event);
}

void PlayerWidget::showEvent(QShowEvent* event)
{
    // A window shown some other way than ShowPlayerWindow shows its pages too.
    if (!HasEffectPages())
        ShowEffectPages();
    PlayerControlPanel* panel = m_ui->playerPlaybackControlPanel;
    panel->setEnabled(true);
    if (m_state == PlayerState::Editor) {
        panel->SetDefaultThumbFocus();
        m_ui->effectsEditPanel->show();
        m_ui->effectsToolBar->show();
    } else {
        panel->SwitchToInputMode();
        m_ui->effectsEditPanel->hide();
        m_ui->effectsToolBar->hide();
        m_ui->playerPreviewLabel->hide();
        panel->HideCutMarkers();
        panel->SwitchControlIndex(PlayerControlPanel::EditPage);
    }
    QWidget::showEvent(event);
}

void PlayerWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

} // namespace Brenic
