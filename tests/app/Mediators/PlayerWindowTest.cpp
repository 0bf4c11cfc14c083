// The preview player's window over the real main window, mediators, list rows, engine and player
// engine, as a user reaches it: a row's play mark and Edit button open it, its full-screen button
// and Esc switch the mode, a conversion start closes it, the snapshot button saves the picture
// shown, and a row's effects mark lists the effects applied to the item.
#include "TestEnvironment.h"
#include "Application/ConverterApplication.h"
#include "Effect/AppliedEffectsMenu.h"
#include "Effect/EffectController.h"
#include "Effect/EffectItemAdjustAudio.h"
#include "EffectPanels/EffectsToolBar.h"
#include "EffectPanels/EffectsWidget.h"
#include "Effect/EffectItemRotate.h"
#include "List/DragDropListView.h"
#include "List/MediaFileListModel.h"
#include "MainWindow/MainForm.h"
#include "Mediators/DestinationDirectoryMediator.h"
#include "Mediators/EffectMediator.h"
#include "Mediators/Mediator.h"
#include "Mediators/PlayerMediator.h"
#include "Mediators/TranscoderMediator.h"
#include "Player/PlayerControlPanel.h"
#include "Player/ConverterTimeline.h"
#include "Player/PlayerController.h"
#include "Player/PlayerSettings.h"
#include "Player/TrimControlPanel.h"
#include "PlayerWindow/PlayerWidget.h"
#include "Presets/PresetGroupType.h"
#include "Presets/PresetsController.h"
#include "Presets/PresetsWidget.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/SettingsManager.h"
#include "media/EffectListHelpers.h"
#include "proc/FilterClassIds.h"
#include "proc/FilterSettings.h"
#include "support/ClipSuite.h"
#include "support/ImageCompare.h"
#include "support/WaitUntil.h"
#include "widgets/StandardDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <gtest/gtest.h>

using namespace Brenic;
using Test::WaitUntil;

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

std::shared_ptr<Transcoder> g_transcoder;

std::shared_ptr<App::ISettingsManager> Store()
{
    return App::Application::Instance()->GetSettingsManager();
}

class PlayerWindowRoad : public Test::ClipSuite<PlayerWindowRoad> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        // Odd sides, and a picture whose colours turn with time, so that pictures of different
        // times differ everywhere.
        return TestClips::Ffmpeg("-f lavfi -i testsrc=size=321x241:rate=25:duration=4,hue=h=t*90 -f lavfi -i "
                                 "sine=frequency=440:duration=4 -c:v libx264 -pix_fmt yuv444p -g 25 -c:a aac -shortest " +
                                 dir.Quoted("clip.mp4")) &&
               TestClips::Ffmpeg("-f lavfi -i testsrc=size=160x120:duration=1 -frames:v 1 " + dir.Quoted("picture.png")) &&
               TestClips::Ffmpeg("-f lavfi -i sine=duration=1 -c:a aac " + dir.Quoted("tone.m4a"));
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        if (NotSetUp())
            return;
        ASSERT_TRUE(out.isValid() && shots.isValid());
        App::AlertBox::SetAnswerProvider([this](App::AlertBox& box) {
            if (box.button(QMessageBox::Yes))
                return QMessageBox::Yes;
            boxes << box.text();
            return QMessageBox::Ok;
        });
        Gui::StandardDialogs::SetAnswerProvider([this](Gui::StandardDialogs::Request& request) {
            proposed = request.folder;
            filters = request.filter;
            return answer.isNull() ? QStringList{request.folder} : QStringList{answer};
        });
        Store()->Remove(Settings::snapshotFormat);
        Store()->SetString(Settings::snapshotDestinationPath, shots.path().toStdString());
        window = std::make_unique<MainForm>();
        mediator = std::make_unique<Mediator>(*window, g_transcoder);
        conversion = mediator->GetTranscoderMediator();
        player = mediator->GetPlayerMediator();
        list = conversion->GetListModel();
        conversion->GetDestinationMediator()->SetDestinationDirectory(out.path());
        playerBuiltWithTheWindow = window->HasPlayerWidget() || player->IsPlayerSideBuilt();
        if (!buildPlayerAtSetUp)
            return;
        TakePlayerWindow();
        // The window's start-up work (the device check and its first-run tip, a window of its own
        // that takes the focus) runs shortly after it appears; a test's menu or seek begins after it.
        QSignalSpy started(window.get(), &MainForm::FirstShow);
        window->show();
        ASSERT_TRUE(WaitUntil([&] { return started.count() == 1; }));
    }
    // The player window and its panel, built now if they are not yet.
    void TakePlayerWindow()
    {
        playerWindow = window->GetPlayerWidget().get();
        panel = playerWindow->GetPlayerPlaybackControlPanelFromPlayer();
    }
    void TearDown() override
    {
        if (playerWindow)
            playerWindow->hide();
        mediator.reset();
        window.reset();
        App::AlertBox::SetAnswerProvider(nullptr);
        Gui::StandardDialogs::SetAnswerProvider(nullptr);
    }

    // Adds the files as the window's Add command does and waits until every row is analysed.
    void Add(const QStringList& files)
    {
        window->AddFiles(files);
        ASSERT_TRUE(WaitUntil([&] {
            if (list->GetItemCount() != size_t(files.size()))
                return false;
            for (const std::string& uid : g_transcoder->GetModel().GetItemUids())
                if (g_transcoder->GetModel().GetItem(uid).GetStatus() == ITranscoderDataItemInfo::STATUS_ANALYSING)
                    return false;
            return true;
        }));
    }
    std::string Uid(int row) const { return list->GetUidByIndex(size_t(row)); }
    // A button of a row's widget, once the row offers it; the pointer is over the row, which
    // gives the row its form.
    QToolButton* RowButton(int row, const char* name)
    {
        QToolButton* button = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            QWidget* rowWidget = window->GetListView()->indexWidget(list->index(row, 0));
            if (rowWidget) {
                const QPoint middle = rowWidget->rect().center();
                QEnterEvent enter(middle, rowWidget->mapTo(rowWidget->window(), middle), rowWidget->mapToGlobal(middle));
                QApplication::sendEvent(rowWidget, &enter);
            }
            button = rowWidget ? rowWidget->findChild<QToolButton*>(name) : nullptr;
            return button && button->isEnabled() && !button->isHidden();
        })) << name;
        return button;
    }
    // Clicks the row as the user does: it becomes current, then the button is pressed.
    void Click(int row, const char* name)
    {
        window->GetListView()->setCurrentIndex(list->index(row, 0));
        QToolButton* button = RowButton(row, name);
        ASSERT_TRUE(button);
        button->click();
    }
    void ChoosePreset(const std::string& id)
    {
        const auto preset = conversion->GetPresetsController()->GetPresetStorage()->GetPreset(id);
        ASSERT_TRUE(preset);
        window->GetPresetsWidget()->SetCurrentPreset(preset, PresetGroupType::Video);
    }
    PlayerController& Controller() const { return *player->GetPlayerController(); }
    bool MarkersShown() const { return !panel->MarkersHidden(); }
    QToolButton* Snapshot() const { return panel->GetSnapshotButton(); }
    // Seeks the preview there and waits for its picture and the panel's time.
    QImage ShowAt(Player::avTime time)
    {
        Controller().PausePlayback();
        Controller().OnPositionChanged(time);
        QImage shown;
        EXPECT_TRUE(WaitUntil([&] {
            shown = Controller().Surface()->CurrentImage();
            return !shown.isNull() && panel->GetSavedPlaybackTime() == time;
        }));
        Controller().Engine().WaitIdle();
        Brenic::Test::DeliverPosted();
        return Controller().Surface()->CurrentImage();
    }

    QTemporaryDir out, shots;
    QStringList boxes;
    QString proposed, filters, answer;
    std::unique_ptr<MainForm> window;
    std::unique_ptr<Mediator> mediator;
    TranscoderMediator* conversion = nullptr;
    PlayerMediator* player = nullptr;
    MediaFileListModel* list = nullptr;
    PlayerWidget* playerWindow = nullptr;
    PlayerControlPanel* panel = nullptr;
    // Whether SetUp asks for the player window (and shows the main window) before the test.
    bool buildPlayerAtSetUp = true;
    // Whether the player window existed once the main window and its mediators were made.
    bool playerBuiltWithTheWindow = true;
};

// The same road with nothing asked of the player side before the test: the main window is made,
// not yet shown, and the event loop has not run.
class PlayerSideStart : public PlayerWindowRoad {
protected:
    PlayerSideStart() { buildPlayerAtSetUp = false; }

    // Puts the clip in the model and waits for its analysis, without a turn of the event loop;
    // returns its uid.
    std::string AddAnalysedClip()
    {
        TranscoderModel& model = g_transcoder->GetModel();
        model.AddItem(P("clip.mp4"), ioPath(out.path().toStdString()), "",
                      conversion->GetPresetsController()->GetPresetStorage()->GetPreset("mp4"));
        model.WaitForAnalysis();
        return model.GetItemUids().back();
    }
};

} // namespace

TEST_F(PlayerSideStart, ThePlayerWindowIsBuiltUnaskedOnceTheMainWindowIsUpAndPlaysAClickedRow)
{
    // Neither the main window nor its mediators build the player window.
    EXPECT_FALSE(playerBuiltWithTheWindow);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<PlayerWidget*>(top)) << "a player window is there already";

    QSignalSpy started(window.get(), &MainForm::FirstShow);
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return started.count() == 1; }));
    // Once the window has been painted, the player side is built without anything asking for it.
    ASSERT_TRUE(WaitUntil([&] { return player->IsPlayerSideBuilt(); }));
    ASSERT_TRUE(window->HasPlayerWidget());
    TakePlayerWindow();
    EXPECT_FALSE(playerWindow->isVisible());
    // The effect pages were made ready too, before anything showed them.
    EXPECT_TRUE(playerWindow->GetEffectsWidget()->testAttribute(Qt::WA_WState_Polished));

    Add({QString::fromStdString(File("clip.mp4"))});
    QSignalSpy plays(&Controller(), &PlayerController::PlayPlbck);
    Click(0, "playButton");
    EXPECT_EQ(player->GetCurrentItem(), Uid(0));
    ASSERT_TRUE(playerWindow->isVisible());
    EXPECT_EQ(playerWindow->windowTitle(), "clip.mp4 - Input file");
    EXPECT_EQ(playerWindow->GetPlayerState(), PlayerState::Player);
    EXPECT_GE(plays.count(), 1) << "the player plays";
    EXPECT_FALSE(ShowAt(1000000).isNull()) << "the picture of the clip reaches the player window";
    // The full-screen button and the Esc key reach the player window built after the paint.
    panel->GetFullscreenButton()->click();
    ASSERT_TRUE(player->IsFullScreen());
    EXPECT_TRUE(playerWindow->IsFullScreenMode());
    QTest::keyClick(playerWindow->focusWidget() ? playerWindow->focusWidget() : playerWindow, Qt::Key_Escape);
    EXPECT_FALSE(player->IsFullScreen());
    EXPECT_FALSE(playerWindow->IsFullScreenMode());
    EXPECT_TRUE(playerWindow->isVisible());
    playerWindow->close();
}

TEST_F(PlayerSideStart, ARequestForThePlayerBeforeTheWindowIsPaintedBuildsItThereAndThen)
{
    // A clip analysed before the event loop has run once: no window has been shown or painted.
    const std::string uid = AddAnalysedClip();
    ASSERT_FALSE(window->HasPlayerWidget());

    // The click on its row reaches the player side, which is built for it at once.
    emit conversion->ItemClicked(uid);
    ASSERT_TRUE(window->HasPlayerWidget());
    ASSERT_TRUE(player->IsPlayerSideBuilt());
    EXPECT_EQ(player->GetCurrentItem(), uid);
    TakePlayerWindow();

    QSignalSpy plays(&Controller(), &PlayerController::PlayPlbck);
    emit window->ShowPlayer();
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(playerWindow->isVisible());
    EXPECT_EQ(playerWindow->windowTitle(), "clip.mp4 - Input file");
    EXPECT_EQ(Controller().GetPlayerViewMode(), PlayerViewMode::Input);
    EXPECT_GE(plays.count(), 1) << "the player plays";
    EXPECT_FALSE(ShowAt(1000000).isNull()) << "the picture of the clip reaches the player window";
    playerWindow->close();
    EXPECT_FALSE(playerWindow->isVisible());
}

TEST_F(PlayerSideStart, ARequestInTheMiddleOfTheBuildAfterThePaintFinishesItAtOnceAndOnlyOnce)
{
    const std::string uid = AddAnalysedClip();

    // The click on the row comes as the player window has just been made, the rest of the player
    // side (its pages, their polish, the controller, the wiring) not yet.
    bool sideBuiltWithTheWindow = true;
    bool pagesMadeWithTheWindow = true;
    PlayerController* controllerOfTheClick = nullptr;
    QSignalSpy made(window.get(), &MainForm::PlayerWidgetBuilt);
    QObject::connect(window.get(), &MainForm::PlayerWidgetBuilt, window.get(), [&] {
        sideBuiltWithTheWindow = player->IsPlayerSideBuilt();
        pagesMadeWithTheWindow = window->GetPlayerWidget()->HasEffectPages();
        emit conversion->ItemClicked(uid);
        controllerOfTheClick = player->IsPlayerSideBuilt() ? player->GetPlayerController() : nullptr;
    });
    QSignalSpy started(window.get(), &MainForm::FirstShow);
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return started.count() == 1 && made.count() == 1; }));
    EXPECT_FALSE(sideBuiltWithTheWindow) << "the window's turn builds only the window";
    EXPECT_FALSE(pagesMadeWithTheWindow) << "the window's turn leaves the pages to turns of their own";
    ASSERT_NE(controllerOfTheClick, nullptr) << "the click built the rest at once";
    EXPECT_EQ(player->GetCurrentItem(), uid);

    // The steps still waiting find the side built and build nothing more.
    const auto* steps = player->findChild<QTimer*>("playerBuildSteps");
    ASSERT_TRUE(steps);
    ASSERT_TRUE(WaitUntil([&] { return !steps->isActive(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(made.count(), 1);
    EXPECT_EQ(player->GetPlayerController(), controllerOfTheClick);
    TakePlayerWindow();
    EXPECT_TRUE(playerWindow->GetEffectsWidget()->testAttribute(Qt::WA_WState_Polished));
    EXPECT_EQ(playerWindow->findChildren<QAction*>("exitFullscreenAction").size(), 1);

    // The player side built by the click plays the row, and its keys and buttons work.
    QSignalSpy plays(&Controller(), &PlayerController::PlayPlbck);
    emit window->ShowPlayer();
    ASSERT_TRUE(playerWindow->isVisible());
    EXPECT_TRUE(playerWindow->GetEffectsWidget()->isVisibleTo(playerWindow->GetEffectsEditPanel()));
    EXPECT_EQ(playerWindow->windowTitle(), "clip.mp4 - Input file");
    EXPECT_GE(plays.count(), 1) << "the player plays";
    EXPECT_FALSE(ShowAt(1000000).isNull()) << "the picture of the clip reaches the player window";
    panel->GetFullscreenButton()->click();
    ASSERT_TRUE(player->IsFullScreen());
    QTest::keyClick(playerWindow->focusWidget() ? playerWindow->focusWidget() : playerWindow, Qt::Key_Escape);
    EXPECT_FALSE(player->IsFullScreen());
    playerWindow->close();
    EXPECT_FALSE(playerWindow->isVisible());
}

TEST_F(PlayerSideStart, ARequestBetweenTwoTurnsOfTheEffectPagesMakesTheRestOfThemOnce)
{
    const std::string uid = AddAnalysedClip();

    // The click on the row comes right after a turn that made some of the effect pages, others
    // not yet: it is issued from the step timer's own timeout, after the step of that turn.
    auto* steps = player->findChild<QTimer*>("playerBuildSteps");
    ASSERT_TRUE(steps);
    PlayerWidget* built = nullptr;
    bool clicked = false;
    bool sideBuiltBeforeTheClick = true;
    int pagesBeforeTheClick = -1;
    const char* const pageNames[] = {"effectRotateSettingsWidget", "effectWatermarkWidget",
                                     "effectAdjustVideoSettingsWidget", "effectAdjustAudioSettingsWidget",
                                     "effectCropSettingsWidget", "effectStabilizerSettingsWidget",
                                     "effectTrimWidget", "effectSubtitlesWidget"};
    QObject::connect(window.get(), &MainForm::PlayerWidgetBuilt, window.get(),
                     [&] { built = window->GetPlayerWidget().get(); });
    QObject::connect(steps, &QTimer::timeout, window.get(), [&] {
        if (clicked || !built)
            return;
        int made = 0;
        for (const char* name : pageNames)
            made += built->findChild<QWidget*>(name) != nullptr;
        if (made < 2 || made == 8)
            return;
        clicked = true;
        pagesBeforeTheClick = made;
        sideBuiltBeforeTheClick = player->IsPlayerSideBuilt();
        emit conversion->ItemClicked(uid);
    });
    QSignalSpy started(window.get(), &MainForm::FirstShow);
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return clicked; }));
    EXPECT_FALSE(sideBuiltBeforeTheClick);
    EXPECT_EQ(pagesBeforeTheClick, 2) << "the pages are made a turn each";
    ASSERT_TRUE(player->IsPlayerSideBuilt()) << "the click built the rest at once";
    EXPECT_TRUE(built->HasEffectPages());
    EXPECT_EQ(player->GetCurrentItem(), uid);
    PlayerController* controllerOfTheClick = player->GetPlayerController();

    // The turns still waiting make no page twice and build nothing more.
    ASSERT_TRUE(WaitUntil([&] { return !steps->isActive(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(player->GetPlayerController(), controllerOfTheClick);
    for (const char* name : pageNames)
        EXPECT_EQ(built->findChildren<QWidget*>(name).size(), 1) << name;
    TakePlayerWindow();
    EXPECT_EQ(playerWindow, built);

    // Edit of the row opens the editor with its pages.
    emit window->ShowEditor();
    ASSERT_TRUE(playerWindow->isVisible());
    EXPECT_EQ(playerWindow->GetPlayerState(), PlayerState::Editor);
    EXPECT_TRUE(playerWindow->GetEffectsWidget()->isVisible());
    auto* stack = playerWindow->GetEffectsWidget()->findChild<QStackedWidget*>("effectSettingsStackedWidget");
    ASSERT_TRUE(stack && stack->currentWidget());
    QWidget* settings = stack->currentWidget()->findChild<QWidget*>();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible()) << "the editor shows its page's settings";
    playerWindow->close();
}

TEST_F(PlayerWindowRoad, PlayOpensTheInputViewAndEditTheOutputViewAtTrimOrRotateForAnImage)
{
    Add({QString::fromStdString(File("clip.mp4")), QString::fromStdString(File("picture.png"))});

    QSignalSpy asked(window.get(), &MainForm::ShowPlayer);
    QSignalSpy started(&Controller(), &PlayerController::PlayPlbck);
    Click(0, "playButton");
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(player->GetCurrentItem(), Uid(0));
    ASSERT_TRUE(playerWindow->isVisible());
    EXPECT_EQ(playerWindow->windowTitle(), "clip.mp4 - Input file");
    EXPECT_EQ(playerWindow->GetPlayerState(), PlayerState::Player);
    EXPECT_FALSE(playerWindow->GetEffectsEditPanel()->isVisible());
    EXPECT_FALSE(playerWindow->GetEffectsToolBar()->isVisible());
    EXPECT_FALSE(playerWindow->GetPreviewLabel()->isVisible());
    EXPECT_EQ(Controller().GetPlayerViewMode(), PlayerViewMode::Input);
    EXPECT_EQ(Store()->GetInt(Settings::playerViewMode, -1), Settings::playerViewModeInput);
    EXPECT_TRUE(Snapshot()->isEnabled());
    EXPECT_EQ(panel->CurrentControlIndex(), int(PlayerControlPanel::EditPage));
    EXPECT_EQ(playerWindow->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(playerWindow->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(playerWindow->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_GE(started.count(), 1) << "the player plays";

    // The panel's Edit button closes the player and opens the editor of the same item.
    QSignalSpy closed(playerWindow, &PlayerWidget::PlayerWasClosed);
    panel->findChild<QToolButton*>("openEditorButton")->click();
    EXPECT_EQ(closed.count(), 1);
    ASSERT_TRUE(playerWindow->isVisible());
    EXPECT_EQ(playerWindow->windowTitle(), "clip.mp4 - Output file");
    EXPECT_EQ(playerWindow->GetPlayerState(), PlayerState::Editor);
    EXPECT_TRUE(playerWindow->GetEffectsEditPanel()->isVisible());
    EXPECT_EQ(playerWindow->GetEffectsEditPanel()->width(), 303);
    EXPECT_TRUE(playerWindow->GetPreviewLabel()->isVisible());
    EXPECT_EQ(Controller().GetPlayerViewMode(), PlayerViewMode::Output);
    EXPECT_EQ(g_transcoder->GetModel().GetLastUsedEffectIdForItem(Uid(0)), GUI_EFFECT_TRIM);
    EXPECT_TRUE(MarkersShown());
    // The editor pauses, and the play button offers to play, once the engine has caught up.
    Controller().Engine().WaitIdle();
    Brenic::Test::DeliverPosted();
    EXPECT_EQ(Controller().GetStatus(), PlayState::Paused);
    EXPECT_TRUE(panel->GetPlayPauseButton()->property("isPlay").toBool());
    playerWindow->close();
    EXPECT_FALSE(playerWindow->isVisible());
    EXPECT_FALSE(panel->isEnabled());

    // An image opens at Rotate; the row's Edit button opens it.
    Click(1, "editButton");
    ASSERT_TRUE(playerWindow->isVisible());
    EXPECT_EQ(playerWindow->windowTitle(), "picture.png - Output file");
    EXPECT_EQ(g_transcoder->GetModel().GetLastUsedEffectIdForItem(Uid(1)), GUI_EFFECT_ROTATE);
    EXPECT_FALSE(MarkersShown());
    playerWindow->close();

    // Reopened, the editor goes back to the effect used last.
    g_transcoder->GetModel().SetLastUsedEffectIdForItem(Uid(0), GUI_EFFECT_CROP);
    Click(0, "editButton");
    EXPECT_EQ(playerWindow->windowTitle(), "clip.mp4 - Output file");
    EXPECT_EQ(g_transcoder->GetModel().GetLastUsedEffectIdForItem(Uid(0)), GUI_EFFECT_CROP);
    EXPECT_FALSE(playerWindow->GetPreviewLabel()->isVisible()) << "crop shows the output as it is edited";
    playerWindow->close();
}

TEST_F(PlayerWindowRoad, TheEditorsToolBarAndPagesDriveTheEffectControllerAndDoneClosesTheWindow)
{
    Add({QString::fromStdString(File("clip.mp4"))});
    Click(0, "editButton");
    ASSERT_TRUE(playerWindow->isVisible());
    EffectsToolBar* toolBar = playerWindow->GetEffectsToolBar();
    EffectsWidget* pages = playerWindow->GetEffectsWidget();
    EffectController& effects = *player->GetEffectMediator()->GetEffectController();
    EXPECT_EQ(toolBar->objectName(), "effectsToolBar");
    EXPECT_EQ(pages->objectName(), "effectsWidget");
    EXPECT_TRUE(toolBar->isVisible());
    EXPECT_TRUE(pages->isVisible());

    // Opened at trim: its button checked, its page shown, no Apply, the cut markers shown.
    EXPECT_EQ(effects.GetActiveEffectId(), GUI_EFFECT_TRIM);
    EXPECT_TRUE(toolBar->GetActionTrimEffect()->isChecked());
    EXPECT_EQ(pages->CurrentPageIndex(), pages->PageIndex(GUI_EFFECT_TRIM));
    EXPECT_FALSE(pages->GetActionApplyEffect()->isVisibleTo(pages));
    EXPECT_TRUE(MarkersShown());
    EXPECT_TRUE(toolBar->GetActionAdjustAudioEffect()->isEnabled()) << "the clip has sound";

    // The rotate button: the controller, the page, Apply, the markers and the item's last effect follow.
    toolBar->GetActionRotateEffect()->click();
    EXPECT_EQ(effects.GetActiveEffectId(), GUI_EFFECT_ROTATE);
    EXPECT_TRUE(toolBar->GetActionRotateEffect()->isChecked());
    EXPECT_FALSE(toolBar->GetActionTrimEffect()->isChecked());
    EXPECT_EQ(pages->CurrentPageIndex(), pages->PageIndex(GUI_EFFECT_ROTATE));
    EXPECT_TRUE(pages->GetActionApplyEffect()->isVisibleTo(pages));
    EXPECT_FALSE(MarkersShown());
    EXPECT_EQ(g_transcoder->GetModel().GetLastUsedEffectIdForItem(Uid(0)), GUI_EFFECT_ROTATE);

    // In full screen Done is off; windowed, Done closes the window.
    panel->GetFullscreenButton()->click();
    ASSERT_TRUE(player->IsFullScreen());
    EXPECT_FALSE(pages->GetActionDone()->isEnabled());
    QTest::keyClick(playerWindow, Qt::Key_Escape);
    ASSERT_FALSE(player->IsFullScreen());
    EXPECT_TRUE(pages->GetActionDone()->isEnabled());
    QSignalSpy closed(playerWindow, &PlayerWidget::PlayerWasClosed);
    pages->GetActionDone()->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(playerWindow->isVisible());
}

// An Apply the controller could not write is told to the user, over the player window.
TEST_F(PlayerWindowRoad, AnApplyThatFailedIsShownToTheUser)
{
    Add({QString::fromStdString(File("clip.mp4"))});
    Click(0, "editButton");
    ASSERT_TRUE(playerWindow->isVisible());
    EffectController& effects = *player->GetEffectMediator()->GetEffectController();
    boxes.clear();
    emit effects.ApplyFailed("The effect could not be applied: no room left");
    EXPECT_EQ(boxes, QStringList{"The effect could not be applied: no room left"});
    EXPECT_TRUE(playerWindow->isVisible());
}

TEST_F(PlayerWindowRoad, TheTrimBarsCutIsStoredInTheItem)
{
    Add({QString::fromStdString(File("clip.mp4"))});
    Click(0, "editButton");
    ASSERT_TRUE(playerWindow->isVisible());
    ASSERT_TRUE(MarkersShown());
    const auto button = [&](const char* name) {
        return panel->GetTrimControlPanel()->findChild<QToolButton*>(name);
    };
    // The play head moved as the user drags it: a press, a move and a release of the timeline.
    const auto moveTo = [&](Player::avTime at) {
        ConverterTimeline* timeline = panel->GetProgress();
        emit timeline->sliderPressed();
        timeline->setValue(at);
        emit timeline->sliderReleased();
        Controller().Engine().WaitIdle();
        Brenic::Test::DeliverPosted();
    };
    for (Player::avTime at : {Player::avTime(1000000), Player::avTime(3000000)}) {
        moveTo(at);
        ASSERT_TRUE(button("addMarkerButton")->isEnabled()) << at;
        button("addMarkerButton")->click();
    }
    moveTo(2000000);
    ASSERT_TRUE(button("cutIntervalButton")->isEnabled());
    button("cutIntervalButton")->click();
    EXPECT_TRUE(WaitUntil([&] {
        const auto cut = ClientAPI::FindEffectInList(g_transcoder->GetModel().GetItem(Uid(0)).GetGlobalEffectList(),
                                                     Proc::SettingsFilterCutController::CLASS_ID);
        return cut && Proc::Property2SettingsCutController(*cut).CutParts() ==
                          std::vector<std::pair<avTime, avTime>>{{1000000, 3000000}};
    })) << "the item keeps the cut";
    EXPECT_TRUE(button("undoButton")->isEnabled());
    playerWindow->close();
}

TEST_F(PlayerWindowRoad, TheFullScreenButtonAndEscSwitchTheModeWithoutClosingTheWindow)
{
    Add({QString::fromStdString(File("clip.mp4"))});
    Click(0, "playButton");
    ASSERT_TRUE(playerWindow->isVisible());
    QSignalSpy closed(playerWindow, &PlayerWidget::PlayerWasClosed);

    // Esc in the windowed player does nothing.
    QTest::keyClick(playerWindow, Qt::Key_Escape);
    EXPECT_FALSE(player->IsFullScreen());
    EXPECT_TRUE(playerWindow->isVisible());

    panel->GetFullscreenButton()->click();
    ASSERT_TRUE(player->IsFullScreen());
    EXPECT_TRUE(playerWindow->IsFullScreenMode());
    EXPECT_TRUE(playerWindow->isVisible());
    EXPECT_TRUE(playerWindow->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(Controller().IsFullScreen());
    EXPECT_EQ(playerWindow->windowModality(), Qt::NonModal);
    EXPECT_FALSE(playerWindow->windowFlags() &
                 (Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));

    // Esc, pressed where the window's focus is (or on the window), leaves full screen.
    QWidget* target = playerWindow->focusWidget() ? playerWindow->focusWidget() : playerWindow;
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_FALSE(player->IsFullScreen());
    EXPECT_FALSE(playerWindow->IsFullScreenMode());
    EXPECT_FALSE(Controller().IsFullScreen());
    EXPECT_TRUE(playerWindow->isVisible());
    EXPECT_FALSE(playerWindow->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(playerWindow->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(playerWindow->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(closed.count(), 0) << "switching the mode is no close";

    // The full-screen button again, and back with the button.
    panel->GetFullscreenButton()->click();
    EXPECT_TRUE(player->IsFullScreen());
    panel->GetFullscreenButton()->click();
    EXPECT_FALSE(player->IsFullScreen());
    EXPECT_EQ(closed.count(), 0);

    // Alt+Enter switches too, with the main keyboard's Enter (the only one a laptop has) as with
    // the keypad's.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> enters[] = {
        {Qt::Key_Return, Qt::AltModifier}, {Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier}};
    for (const auto& [enter, modifiers] : enters) {
        for (const bool on : {true, false}) {
            QTest::keyClick(playerWindow->focusWidget() ? playerWindow->focusWidget() : playerWindow, enter, modifiers);
            EXPECT_TRUE(WaitUntil([&] { return player->IsFullScreen() == on; }))
                << (enter == Qt::Key_Return ? "Alt+Return" : "Alt+keypad Enter") << (on ? " into" : " out of")
                << " full screen";
        }
    }
    EXPECT_EQ(closed.count(), 0);
    playerWindow->close();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(PlayerWindowRoad, StartingAConversionClosesTheWindowAndEmptiesThePlayer)
{
    Add({QString::fromStdString(File("clip.mp4"))});
    ChoosePreset("mp4");
    Click(0, "playButton");
    ASSERT_TRUE(playerWindow->isVisible());
    ASSERT_FALSE(player->GetCurrentItem().empty());

    QSignalSpy completed(window.get(), &MainForm::AllTranscodingCompleted);
    window->OnConvertStartClicked();
    EXPECT_TRUE(WaitUntil([&] { return !playerWindow->isVisible(); }));
    EXPECT_TRUE(player->GetCurrentItem().empty());
    EXPECT_TRUE(WaitUntil([&] { return Controller().GetStatus() != PlayState::Playing; }));
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1; })) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath("clip.mp4")));
}

TEST_F(PlayerWindowRoad, ASnapshotProposesAFreeNameAndWritesTheEvenSizedPictureShown)
{
    Add({QString::fromStdString(File("clip.mp4"))});
    for (const char* taken : {"clip.png", "clip (1).png"}) {
        QFile file(shots.filePath(taken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Click(0, "playButton");
    ASSERT_TRUE(playerWindow->isVisible());
    const QImage shown = ShowAt(2000000);
    ASSERT_EQ(shown.size(), QSize(321, 241));

    Snapshot()->click();
    EXPECT_EQ(proposed, shots.filePath("clip (2).png"));
    EXPECT_TRUE(filters.startsWith("Portable Network Graphics (*.png);;")) << filters.toStdString();
    const QImage saved(shots.filePath("clip (2).png"));
    ASSERT_FALSE(saved.isNull()) << boxes.join(" | ").toStdString();
    EXPECT_EQ(saved.size(), QSize(322, 242));
    const QImage expected = shown.scaled(saved.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(Brenic::Test::Psnr(saved, expected), 28) << "the picture shown";
    const QImage other = ShowAt(1000000).scaled(saved.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(Brenic::Test::Psnr(saved, other), 20) << "not a picture of another time";
    EXPECT_TRUE(QDir(shots.path()).entryList(QDir::Files | QDir::Hidden).size() == 3) << "no temporary file left";
    EXPECT_TRUE(boxes.isEmpty());

    // The format and folder chosen are proposed next time.
    answer = shots.filePath("frame");
    Snapshot()->click();
    EXPECT_TRUE(QImageReader(shots.filePath("frame.png")).canRead()) << "the missing suffix is the filter's";
    answer = shots.filePath("frame.jpg");
    Snapshot()->click();
    EXPECT_EQ(QImageReader(shots.filePath("frame.jpg")).format(), "jpeg");
    EXPECT_EQ(Store()->GetString(Settings::snapshotFormat, ""), "jpg");
    answer = QString();
    Snapshot()->click();
    EXPECT_EQ(proposed, shots.filePath("clip.jpg"));
    EXPECT_TRUE(filters.startsWith("Joint Photographic Expert Group (*.jpg);;"));

    // Nothing written: the user is told, and neither folder nor format is kept.
    boxes.clear();
    answer = shots.filePath("missing/folder/shot.png");
    Snapshot()->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("could not be saved")) << boxes[0].toStdString();
    EXPECT_EQ(Store()->GetString(Settings::snapshotDestinationPath, ""), shots.path().toStdString());
    EXPECT_EQ(Store()->GetString(Settings::snapshotFormat, ""), "jpg");
    boxes.clear();
    answer = shots.filePath("shot.gif");
    Snapshot()->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(QFile::exists(shots.filePath("shot.gif")));
    playerWindow->close();
}

TEST_F(PlayerWindowRoad, AfterACutTheOutputViewsSnapshotIsThePictureItShows)
{
    Add({QString::fromStdString(File("clip.mp4"))});
    // The first second is cut out: the output's 1 s is the source's 2 s.
    Proc::SettingsFilterCutController cuts;
    cuts.AddInterval(0, 1000000, 0, true);
    g_transcoder->GetModel().AddGlobalEffectForItem(Uid(0), cuts.ToProperty());
    Click(0, "editButton");
    ASSERT_TRUE(playerWindow->isVisible());
    ASSERT_EQ(Controller().GetPlayerViewMode(), PlayerViewMode::Output);
    const QImage shown = ShowAt(1000000);
    Snapshot()->click();
    const QImage saved(shots.filePath("clip.png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_GT(Brenic::Test::Psnr(saved, shown.scaled(saved.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), 28);
    playerWindow->close();
}

TEST_F(PlayerWindowRoad, ARowsEffectsMarkListsTheEffectsAppliedToItsItem)
{
    Add({QString::fromStdString(File("clip.mp4"))});
    TranscoderModel& model = g_transcoder->GetModel();
    const EffectController& effects = *player->GetEffectMediator()->GetEffectController();
    ClientAPI::EffectList video = model.GetItem(Uid(0)).GetVideoEffectList();
    effects.InsertRotationSettings(video, IEffectItem::SP(new EffectItemRotate(1)), false);
    model.RemoveAllVideoEffectsFromItem(Uid(0));
    for (const Core::Property& effect : video)
        model.AddVideoEffectForItem(Uid(0), effect);
    Proc::SettingsFilterCutController cuts;
    cuts.AddInterval(0, 1000000, 0, true);
    model.AddGlobalEffectForItem(Uid(0), cuts.ToProperty());

    QStringList rows;
    QString styleTag;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        styleTag = menu->property("styleTag").toString();
        for (QAction* action : menu->actions())
            if (auto* row = qobject_cast<QWidgetAction*>(action))
                rows << row->defaultWidget()->findChild<QToolButton*>()->text();
        menu->close();
    });
    closer.start(20);
    Click(0, "effectsStar");
    closer.stop();
    EXPECT_EQ(rows, (QStringList{"Transform video", "Trimmed"}));
    EXPECT_EQ(styleTag, "effectsMenu");
    EXPECT_EQ(window->GetListView()->currentIndex().row(), 0);
}

TEST_F(PlayerWindowRoad, TheAudioEditorLeavesNormalisationPendingAndOnlyTheEditedItemsRemovalDropsIt)
{
    Add({QString::fromStdString(File("clip.mp4")), QString::fromStdString(File("tone.m4a")),
         QString::fromStdString(File("picture.png"))});
    TranscoderModel& model = g_transcoder->GetModel();
    EffectController& effects = *player->GetEffectMediator()->GetEffectController();
    const std::string clip = Uid(0);
    // The clip's stored volume is 150 %.
    Core::Property volume(Proc::IFilterAudioVolume::CLASS_ID);
    volume.SetChildT(Proc::IFilterAudioVolume::VOLUME_VALUE, 150LL);
    volume.SetChildT(Proc::IFilterAudioVolume::NORMALIZE_MODE, false);
    model.AddAudioEffectForItem(clip, volume);

    window->GetListView()->setCurrentIndex(list->index(0, 0));
    emit window->OpenAudioEditor();
    ASSERT_TRUE(playerWindow->isVisible());
    EXPECT_EQ(playerWindow->windowTitle(), "clip.mp4 - Output file");
    EXPECT_EQ(effects.GetActiveEffectId(), GUI_EFFECT_ADJUST_AUDIO);
    EXPECT_EQ(model.GetLastUsedEffectIdForItem(clip), GUI_EFFECT_ADJUST_AUDIO);
    ASSERT_TRUE(effects.HasPendingChanges());
    const auto* edit = dynamic_cast<const EffectItemAdjustAudio*>(effects.GetWorkingEffect().get());
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->normalize);
    EXPECT_EQ(edit->volume, 150) << "the stored volume stays";

    // A dismissed question keeps the edit, and the window stays open.
    QSignalSpy closed(playerWindow, &PlayerWidget::PlayerWasClosed);
    int asked = 0;
    effects.SetApplyQuestion([&] {
        ++asked;
        return ApplyAnswer{ApplyChoice::Closed, false};
    });
    playerWindow->close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(playerWindow->isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(effects.HasPendingChanges());

    // Removing another row keeps the edit; removing the edited one drops it.
    list->RemoveItem(size_t(1));
    ASSERT_TRUE(WaitUntil([&] { return list->GetItemCount() == 2; }));
    EXPECT_TRUE(effects.HasPendingChanges());
    EXPECT_EQ(player->GetCurrentItem(), clip);
    list->RemoveItem(size_t(0));
    ASSERT_TRUE(WaitUntil([&] { return list->GetItemCount() == 1; }));
    EXPECT_FALSE(effects.HasPendingChanges());

    // Nothing pending: the window closes without a question.
    playerWindow->close();
    EXPECT_FALSE(playerWindow->isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(asked, 1);
}

TEST_F(PlayerWindowRoad, TheMenuHasOneRowPerKindOfStoredEffect)
{
    Add({QString::fromStdString(File("clip.mp4")), QString::fromStdString(File("tone.m4a"))});
    TranscoderModel& model = g_transcoder->GetModel();
    const auto setting = [](const std::string& id) { return Core::Property(id); };
    const auto container = [](const std::vector<Core::Property>& settings) {
        return Proc::IFilterApplyEffectsVideo::SettingsEffects2FilterSettings(settings);
    };
    Proc::SettingsFilterCutController cuts;
    cuts.AddInterval(0, 500000, 0, true);
    Core::Property volume(Proc::IFilterAudioVolume::CLASS_ID);
    volume.SetChildT(Proc::IFilterAudioVolume::VOLUME_VALUE, 150LL);
    const struct {
        const char* what;
        int row;
        std::vector<Core::Property> video, audio, global;
        QStringList titles;
    } cases[] = {
        {"nothing applied", 0, {}, {}, {}, {}},
        {"only a trim", 0, {}, {}, {cuts.ToProperty()}, {"Trimmed"}},
        {"a turn and a flip", 0,
         {container({setting(Proc::SettingsEffectTranspose::CLASS_ID), setting(Proc::SettingsEffectFlip::CLASS_ID)})},
         {}, {}, {"Transform video"}},
        {"colours, crop and a watermark, in id order", 0,
         {Proc::IFilterWatermark::MakeWatermarkSettings(),
          container({setting(Proc::IResize::CLASS_ID), setting(Proc::IEffectMagicEnhance::CLASS_ID)})},
         {}, {}, {"Adjust video", "Crop", "Watermark"}},
        {"denoise alone", 0, {container({setting(Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID)})}, {}, {}, {}},
        {"stabiliser and sound", 0, {container({setting(Proc::SettingsEffectStabilizer::CLASS_ID)})}, {volume}, {},
         {"Adjust audio", "Stabilize Video"}},
        {"sound only: its video list is not read", 1, {container({setting(Proc::IResize::CLASS_ID)})}, {volume}, {},
         {"Adjust audio"}},
    };
    for (const auto& c : cases) {
        const std::string uid = Uid(c.row);
        model.RemoveAllVideoEffectsFromItem(uid);
        model.RemoveAllAudioEffectsFromItem(uid);
        model.RemoveGlobalEffectFromItem(uid, Proc::SettingsFilterCutController::CLASS_ID);
        for (const Core::Property& effect : c.video)
            model.AddVideoEffectForItem(uid, effect);
        for (const Core::Property& effect : c.audio)
            model.AddAudioEffectForItem(uid, effect);
        for (const Core::Property& effect : c.global)
            model.AddGlobalEffectForItem(uid, effect);
        QStringList titles;
        for (const auto& [id, title] : AppliedEffectsMenu::Rows(model.GetItem(uid)))
            titles << title;
        EXPECT_EQ(titles, c.titles) << c.what;
    }
}

int main(int argc, char** argv)
{
    Test::PrepareTestEnvironment(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    g_transcoder = std::make_shared<Transcoder>();
    g_transcoder->SetWorkerProgram(REELSMITH_CONVERT_PATH);
    int result = 0;
    {
        ConverterApplication app(argc, argv, g_transcoder);
        app.SetSettingsManager(std::make_shared<App::SettingsManager>("ReelsmithTest", "Brenic", false));
        app.SetProductSettingsManager(std::make_shared<App::SettingsManager>("ReelsmithTestProduct", "Brenic", false));
        result = RUN_ALL_TESTS();
    }
    g_transcoder.reset();
    return result;
}
