// The player window offscreen: its form, the two layouts, the two window modes with their
// modality and title-bar hints, what a close and a mode switch report, and its texts.
#include "EffectPanels/EffectsToolBar.h"
#include "EffectPanels/EffectsWidget.h"
#include "EffectPanels/RotateSettingsWidget.h"
#include "EffectPanels/SubtitlesSettingsWidget.h"
#include "Player/PlayerControlPanel.h"
#include "Player/TrimControlPanel.h"
#include "PlayerWindow/PlayerWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QLayout>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Brenic;

namespace {

const Qt::WindowFlags TITLE_BUTTONS = Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint;

class PlayerWidgetTest : public ::testing::Test {
protected:
    void TearDown() override { window.hide(); }
    PlayerControlPanel* Panel() const { return window.GetPlayerPlaybackControlPanelFromPlayer(); }

    PlayerWidget window;
};

} // namespace

TEST_F(PlayerWidgetTest, TheFormHasItsPartsInPlace)
{
    EXPECT_EQ(window.objectName(), "PlayerWidget");
    EXPECT_EQ(window.minimumSize(), QSize(1100, 680));
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window.windowTitle(), "PlayerWidget");
    EXPECT_EQ(window.GetPlayerState(), PlayerState::Editor);
    QStackedWidget* stack = window.GetPlayerStackedWidgetFromPlayer();
    EXPECT_EQ(stack->objectName(), "playerStackedWidget");
    ASSERT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->widget(0)->objectName(), "playerAudioWidget");
    EXPECT_EQ(stack->widget(1)->objectName(), "playerVideoWidget");
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_EQ(Panel()->objectName(), "playerPlaybackControlPanel");
    EXPECT_EQ(Panel()->height(), 102);
    EXPECT_EQ(window.GetEffectsToolBar()->objectName(), "effectsToolBar");
    EXPECT_EQ(window.GetEffectsWidget()->objectName(), "effectsWidget");
    EXPECT_EQ(window.GetEffectsEditPanel()->objectName(), "effectsEditPanel");
    EXPECT_EQ(window.GetEffectsEditPanel()->minimumWidth(), 303);
    EXPECT_EQ(window.GetEffectsEditPanel()->maximumWidth(), 303);
    EXPECT_EQ(window.GetPreviewLabel()->text(), "This is a preview of the output file after conversion");
    EXPECT_EQ(window.GetPreviewLabel()->height(), 33);
    QWidget* line = window.findChild<QWidget*>("horizontalLine");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->property("styleTag").toString(), "horizontalSeparator");
    EXPECT_EQ(line->property("type").toString(), "PlaybackControlPanel:horizontal");
    // The trim buttons wait for the cut markers to enable them.
    for (const char* name : {"addMarkerButton", "cutIntervalButton", "undoButton", "redoButton"}) {
        QToolButton* button = Panel()->GetTrimControlPanel()->findChild<QToolButton*>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_FALSE(button->isEnabled()) << name;
    }
}

TEST_F(PlayerWidgetTest, EachLayoutShowsItsParts)
{
    const struct {
        PlayerState state;
        bool editorParts;
        PlayerViewMode announced;
    } layouts[] = {{PlayerState::Editor, true, PlayerViewMode::Output},
                   {PlayerState::Player, false, PlayerViewMode::Input},
                   {PlayerState::Editor, true, PlayerViewMode::Output}};
    for (const auto& layout : layouts) {
        if (layout.editorParts)
            Panel()->SwitchToOutputMode();
        QSignalSpy modes(Panel(), &PlayerControlPanel::PlayerViewModeChanged);
        window.GetPreviewLabel()->show();
        window.ShowPlayerWindow(layout.state);
        ASSERT_TRUE(window.isVisible());
        EXPECT_EQ(window.GetPlayerState(), layout.state);
        EXPECT_EQ(window.GetEffectsEditPanel()->isVisible(), layout.editorParts);
        EXPECT_EQ(window.GetEffectsToolBar()->isVisible(), layout.editorParts);
        EXPECT_EQ(window.GetPreviewLabel()->isVisible(), layout.editorParts);
        EXPECT_TRUE(Panel()->isEnabled());
        if (!layout.editorParts) {
            ASSERT_EQ(modes.count(), 1) << "the player shows the input view";
            EXPECT_EQ(modes[0][0].value<PlayerViewMode>(), PlayerViewMode::Input);
            EXPECT_EQ(Panel()->CurrentControlIndex(), int(PlayerControlPanel::EditPage));
        } else {
            EXPECT_EQ(window.GetPlayerStackedWidgetFromPlayer()->minimumWidth(),
                      window.width() - window.GetEffectsEditPanel()->width());
        }
        window.close();
        EXPECT_FALSE(Panel()->isEnabled());
    }
}

TEST_F(PlayerWidgetTest, FullScreenIsNonModalWithoutTitleButtonsAndOnlyACloseReportsAClose)
{
    QSignalSpy closed(&window, &PlayerWidget::PlayerWasClosed);
    window.ShowPlayerWindow(PlayerState::Player);
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window.windowFlags() & TITLE_BUTTONS, Qt::WindowCloseButtonHint);

    // Asking for the mode it is in changes nothing.
    QSignalSpy shown(Panel(), &PlayerControlPanel::PlayerViewModeChanged);
    window.ToggleFullScreen(false);
    EXPECT_EQ(shown.count(), 0) << "no hide and show again";
    EXPECT_FALSE(window.IsFullScreenMode());

    window.ToggleFullScreen(true);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsFullScreenMode());
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
    EXPECT_EQ(window.windowFlags() & TITLE_BUTTONS, Qt::WindowFlags());
    EXPECT_EQ(Panel()->maximumWidth(), window.width());
    window.ToggleFullScreen(true);
    EXPECT_TRUE(window.IsFullScreenMode());

    // A layout asked for in full screen stays full screen.
    window.ShowPlayerWindow(PlayerState::Editor);
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(Panel()->maximumWidth(), window.width() - window.GetEffectsEditPanel()->width());

    window.ToggleFullScreen(false);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window.windowFlags() & TITLE_BUTTONS, Qt::WindowCloseButtonHint);
    EXPECT_EQ(closed.count(), 0);

    window.close();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(PlayerWidgetTest, InFullScreenThePanelTakesTheWidthTheWindowGetsLater)
{
    // Under X11 the window manager answers a full-screen request after showFullScreen() has
    // returned: the window is still at its windowed width then, and gets the screen's size later.
    const struct {
        PlayerState state;
        int besidePanel;
    } layouts[] = {{PlayerState::Player, 0}, {PlayerState::Editor, 303}};
    // Not put on the (offscreen) screen, so no platform sets the full-screen size at once: the
    // size comes afterwards, as a window manager's does.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    for (const auto& layout : layouts) {
        SCOPED_TRACE(int(layout.state));
        window.ShowPlayerWindow(layout.state);
        window.ToggleFullScreen(true);
        window.resize(1700, 1000);
        QCoreApplication::processEvents();
        ASSERT_EQ(window.width(), 1700);
        EXPECT_GE(Panel()->maximumWidth(), 1700 - layout.besidePanel);
        EXPECT_EQ(Panel()->width(), 1700 - layout.besidePanel) << "the strip spans the screen";
        window.ToggleFullScreen(false);
        window.close();
    }
}

TEST_F(PlayerWidgetTest, LeavingFullScreenGivesTheWindowItsPlaceAndSizeBack)
{
    // The window hides between the two modes, so a window manager does not restore what the
    // window had before full screen; the full-screen size arrives from it after the request.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.ShowPlayerWindow(PlayerState::Player);
    window.setGeometry(40, 60, 1200, 700);
    QCoreApplication::processEvents();
    const QRect windowed = window.geometry();
    window.ToggleFullScreen(true);
    window.setGeometry(0, 0, 1700, 1000);
    QCoreApplication::processEvents();
    window.ToggleFullScreen(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.geometry(), windowed);
    window.close();
}

TEST_F(PlayerWidgetTest, ALanguageChangeResetsTheTitleAndTheTexts)
{
    window.setWindowTitle("clip.mp4 - Input file");
    window.GetPreviewLabel()->setText(QString());
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    EXPECT_EQ(window.windowTitle(), "PlayerWidget");
    EXPECT_EQ(window.GetPreviewLabel()->text(), "This is a preview of the output file after conversion");

    TrimControlPanel* trim = Panel()->GetTrimControlPanel();
    QToolButton* cut = trim->findChild<QToolButton*>("cutIntervalButton");
    cut->setToolTip(QString());
    QCoreApplication::sendEvent(trim, &change);
    EXPECT_EQ(cut->toolTip(), "Delete fragment. Cut out the currently selected fragment.");
    EXPECT_EQ(cut->shortcut(), QKeySequence("Del, Backspace"));
}

TEST_F(PlayerWidgetTest, TheCutMarkersAndThePreviewLabelFollowTheirSlots)
{
    window.ShowPlayerWindow(PlayerState::Editor);
    window.ShowCutMarkers();
    EXPECT_FALSE(Panel()->MarkersHidden());
    window.HideCutMarkers();
    EXPECT_TRUE(Panel()->MarkersHidden());
    window.ShowPreviewLabel(false);
    EXPECT_FALSE(window.GetPreviewLabel()->isVisible());
    window.ShowPreviewLabel(true);
    EXPECT_TRUE(window.GetPreviewLabel()->isVisible());
}

// The window is made without its effect pages; each way of reaching them makes them, once, in their
// column, as the last widgets of the window, so that they lay out and take the focus in the order
// they had when the form made them with the rest.
TEST(PlayerWidgetEffectPages, EachWayOfReachingThePagesMakesThemOnceInTheirPlace)
{
    const struct {
        const char* way;
        std::function<void(PlayerWidget&)> reach;
    } ways[] = {
        {"page by page", [](PlayerWidget& w) {
             w.BuildEffectPages();
             w.BuildEffectPages();
             int turns = 0;
             while (w.BuildNextEffectPage())
                 ++turns;
             EXPECT_EQ(turns, 7) << "a page a turn";
             EXPECT_FALSE(w.BuildNextEffectPage());
         }},
        {"GetEffectsWidget", [](PlayerWidget& w) { w.GetEffectsWidget(); }},
        {"ShowEffectPages", [](PlayerWidget& w) { w.ShowEffectPages(); }},
        {"ShowPlayerWindow", [](PlayerWidget& w) { w.ShowPlayerWindow(PlayerState::Editor); }},
        {"show", [](PlayerWidget& w) { w.show(); }},
        // Reached when only some pages are made: the rest is made then.
        {"some pages, then GetEffectsWidget", [](PlayerWidget& w) {
             w.BuildNextEffectPage();
             w.BuildNextEffectPage();
             EXPECT_FALSE(w.HasEffectPages());
             w.GetEffectsWidget()->GetActionDone();
         }},
        {"the panel only, then a page of it", [](PlayerWidget& w) {
             w.BuildEffectPages();
             EXPECT_FALSE(w.HasEffectPages());
             w.GetEffectsWidget()->GetSubtitlesSettingsWidget();
         }},
        {"the panel only, then show", [](PlayerWidget& w) {
             w.BuildEffectPages();
             w.show();
         }},
        {"some pages, then show", [](PlayerWidget& w) {
             for (int i = 0; i < 3; ++i)
                 w.BuildNextEffectPage();
             w.show();
         }},
    };
    // Each page of the stack, in its order, with the settings widget it holds.
    const std::vector<std::pair<QString, QString>> stackPages = {
        {"rotatePage", "effectRotateSettingsWidget"},
        {"watermarkPage", "effectWatermarkWidget"},
        {"adjustVideoPage", "effectAdjustVideoSettingsWidget"},
        {"adjustAudioPage", "effectAdjustAudioSettingsWidget"},
        {"cropPage", "effectCropSettingsWidget"},
        {"stabilizerPage", "effectStabilizerSettingsWidget"},
        {"trimPage", "effectTrimWidget"},
        {"subtitlesPage", "effectSubtitlesWidget"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        PlayerWidget window;
        EXPECT_FALSE(window.HasEffectPages()) << "the window is made without its pages";
        EXPECT_FALSE(window.findChild<EffectsWidget*>());
        way.reach(window);
        ASSERT_TRUE(window.HasEffectPages());
        const QList<EffectsWidget*> made = window.findChildren<EffectsWidget*>();
        ASSERT_EQ(made.size(), 1);
        EffectsWidget* pages = made.front();
        EXPECT_EQ(window.GetEffectsWidget(), pages);
        EXPECT_EQ(pages->objectName(), "effectsWidget");
        QWidget* column = window.GetEffectsEditPanel();
        EXPECT_EQ(pages->parentWidget(), column);
        ASSERT_TRUE(column->layout());
        EXPECT_EQ(column->layout()->indexOf(pages), 0);

        // The pages come last in the window's focus chain, after all the window's other widgets.
        bool inPages = false;
        for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
            const bool ofPages = w == pages || pages->isAncestorOf(w);
            EXPECT_FALSE(inPages && !ofPages) << w->objectName().toStdString() << " follows the pages";
            inPages = inPages || ofPages;
        }
        EXPECT_TRUE(inPages);

        // Every page of the stack holds its settings widget, once, alone in its layout, and the
        // focus goes through the pages in the stack's order: all of a page's widgets that take the
        // focus come before those of the next page.
        auto* stack = pages->findChild<QStackedWidget*>("effectSettingsStackedWidget");
        ASSERT_TRUE(stack);
        ASSERT_EQ(stack->count(), int(stackPages.size()));
        for (int i = 0; i < stack->count(); ++i) {
            QWidget* page = stack->widget(i);
            EXPECT_EQ(page->objectName(), stackPages[i].first);
            const QList<QWidget*> settings = page->findChildren<QWidget*>(stackPages[i].second);
            ASSERT_EQ(settings.size(), 1) << stackPages[i].second.toStdString();
            EXPECT_EQ(settings.front()->parentWidget(), page);
            ASSERT_TRUE(page->layout());
            EXPECT_EQ(page->layout()->count(), 1);
            EXPECT_EQ(page->layout()->indexOf(settings.front()), 0);
        }
        EXPECT_EQ(pages->GetRotateSettingsWidget()->objectName(), "effectRotateSettingsWidget");
        EXPECT_EQ(pages->GetSubtitlesSettingsWidget()->objectName(), "effectSubtitlesWidget");
        int lastPage = -1;
        for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || !stack->isAncestorOf(w))
                continue;
            int page = 0;
            while (!stack->widget(page)->isAncestorOf(w))
                ++page;
            EXPECT_GE(page, lastPage) << w->objectName().toStdString() << " is out of the pages' order";
            lastPage = page;
        }
        EXPECT_EQ(lastPage, stack->count() - 1) << "the last page takes the focus";

        // Shown in the editor's layout, the pages are visible and fill their column.
        if (!window.isVisible())
            window.ShowPlayerWindow(PlayerState::Editor);
        QCoreApplication::processEvents();
        EXPECT_TRUE(pages->isVisible());
        EXPECT_EQ(pages->geometry(), column->rect());
        EXPECT_TRUE(pages->GetRotateSettingsWidget()->isVisible()) << "the first page shows its settings";
        EXPECT_TRUE(pages->GetActionDone()->isEnabled()) << "the window mode enables Done";
        window.hide();
    }
}
