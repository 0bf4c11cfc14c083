// The frames over the video as an editor of the effect: the real effect controller, the player
// controller reading its items through it, and the coordinator linked both ways, joined as the
// effect mediator joins them. The crop frame and the watermark image are dragged with mouse events
// synthesised on the video window; the controller's working effect changes, Apply is enabled, and
// an applied watermark lands in the item where it was dragged to.
#include "Effect/EffectController.h"
#include "Effect/EffectItemCrop.h"
#include "Effect/EffectItemWatermark.h"
#include "Effect/EffectSettings.h"
#include "Effect/IEffectPresenter.h"
#include "Effect/PlayerEffectCoordinator.h"
#include "Player/PlayerControlPanel.h"
#include "Player/PlayerController.h"

#include "support/ClipSuite.h"
#include "support/PreviewFixture.h"
#include "support/TestCatalogue.h"

#include "engine/TranscoderModel.h"
#include "framework/SettingsManager.h"
#include "player/AudioOutputDevice.h"
#include "player/VideoPlaybackWindow.h"
#include "widgets/SelectionFrameWidget.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

// Runs an effect edit end to end: a test activates an effect, drags its frame through window
// events, and reads the result back from the controller's working effect. SetUp builds the objects
// bottom up and connects their signals before it selects the clip, and TearDown takes them apart
// in reverse. Engine work and queued events finish later than the calls that cause them, so Settle
// has to run between an action and the checks on it; Drag ends with it. Frames are compared as
// fractions of the picture, while the mouse works in window pixels.
class OverlayEditTest : public Test::ClipSuite<OverlayEditTest> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        QImage mark(200, 100, QImage::Format_ARGB32);
        mark.fill(Qt::red);
        return dir.MakeClip("clip.mkv", 2.0, "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac") &&
               mark.save(QString::fromStdString(dir.File("mark.png")));
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        // Leaves the pointers null, which is why each test asks NotSetUp() again before it uses
        // them.
        if (NotSetUp())
            return;
        model = std::make_unique<TranscoderModel>(1);
        uid = Brenic::Test::AddAnalysedClip(*model, P("clip.mkv"), ioPath(s_dir->Path().string()));
        settings = std::make_shared<App::SettingsManager>("OverlayEditTest", "Brenic", false);
        // Removed before the controller is built, so it starts with no remembered action in these
        // settings.
        settings->Remove(Settings::rememberedEffectAction);
        effects = std::make_unique<EffectController>(model.get(), settings);
        // Answers in code should the controller ask about pending changes, as the crop test ends
        // with its drag unapplied.
        effects->SetApplyQuestion([] { return ApplyAnswer{ApplyChoice::DontApply, false}; });

        stack = Brenic::Test::PreviewStack();
        stack->resize(640, 360);
        panel = std::make_unique<PlayerControlPanel>();
        // The player gets the effect controller, not the model, as its source of items, and keeps
        // to it by reference; the controller has to outlive it.
        player = std::make_unique<PlayerController>(*effects, nullptr, Player::AudioOutputDevice::Create(true));
        Brenic::Test::StartPlayer(*player, *stack, *panel);
        coordinator = PlayerEffectCoordinator::AttachToPlayer(*player);
        coordinator->LinkToEffectController(*effects);
        // The effect mediator's part.
        QObject::connect(effects.get(), &EffectController::EffectActivated, player.get(), &PlayerController::OnEffectPageActivated);
        // The player is the context object, so the connection ends with it and the lambda is not
        // called on a destroyed player.
        QObject::connect(effects.get(), &EffectController::SwitchToInput, player.get(),
                         [this] { player->SetPlayerViewMode(PlayerViewMode::Input); });
        QObject::connect(effects.get(), &EffectController::SwitchToOutput, player.get(),
                         [this] { player->SetPlayerViewMode(PlayerViewMode::Output); });
        QObject::connect(effects.get(), &EffectController::VisibleChangesApplied, player.get(),
                         [this](const std::string& item, bool) { player->OnVisibleEffectChange(item); });
        QObject::connect(effects.get(), &EffectController::NeedRebuildNet, player.get(), &PlayerController::OnNeedRebuildNet);
        QObject::connect(effects.get(), &EffectController::PausePlayback, player.get(), &PlayerController::PausePlayback);
        // The one connection that runs the other way: the player asks and the controller sends its
        // settings again.
        QObject::connect(player.get(), &PlayerController::RequestEffectSettings, effects.get(),
                         &EffectController::ResendActiveEffectSettings);

        // Only after the connections above, since a signal emitted earlier would reach nobody.
        effects->ChangeSelectedItems({uid});
        effects->ChangePlayingItem(uid);
        player->SetFileForPlayback(uid);
        stack->show();
        // A failure here ends SetUp and keeps the test body from running. The window has to be
        // shown first because repaint() does nothing on a hidden widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
        Settle();
    }
    void TearDown() override
    {
        // Unlinked while both ends still exist; the checks cover a SetUp that returned early.
        if (coordinator && effects)
            coordinator->UnlinkEffectController(*effects);
        // Users go before what they use: the player before the widgets and the controller it was
        // given, the controller before the model it points to.
        player.reset();
        panel.reset();
        stack.reset();
        effects.reset();
        model.reset();
    }
    // Engine work done, its reports delivered, and the view drawn (a frame begins).
    void Settle()
    {
        // Delivering a report can start new engine work, so one pass may not be enough. The count
        // is fixed; no condition is waited for.
        for (int i = 0; i < 3; ++i) {
            player->Engine().WaitIdle();
            QCoreApplication::processEvents();
            // Draws at once, where update() would only schedule it.
            player->VideoView()->repaint();
            QCoreApplication::processEvents();
        }
    }
    // Plays a left-button drag in the video window's coordinates. sendEvent delivers before it
    // returns, so the event can live on the stack and the steps arrive in order.
    void Drag(QPointF from, QPointF to)
    {
        QObject* window = Player::VideoViewInputTarget(player->VideoView());
        auto send = [window](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
            QMouseEvent event(type, at, Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // A stop halfway makes the drag two moves: a handler that added up each move's offset from
        // the press would end at one and a half times the distance.
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        // At the release the button is no longer among those held.
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        Settle();
    }
    std::unique_ptr<TranscoderModel> model;
    std::string uid;
    std::shared_ptr<App::SettingsManager> settings;
    std::unique_ptr<EffectController> effects;
    std::unique_ptr<QStackedWidget> stack;
    std::unique_ptr<PlayerControlPanel> panel;
    std::unique_ptr<PlayerController> player;
    // Not owned by the fixture, and used only while the player exists.
    PlayerEffectCoordinator* coordinator = nullptr;
};

} // namespace

TEST_F(OverlayEditTest, TheCropFrameDraggedOnTheVideoChangesTheCropAndEnablesApply)
{
    if (NotSetUp())
        return;
    // Created before the activation so that it records the signals of that step too; the test
    // judges only the last one.
    QSignalSpy apply(effects.get(), &EffectController::UpdateApplyControl);
    effects->ActivateEffect(GUI_EFFECT_CROP);
    Settle();
    ASSERT_TRUE(coordinator->CurrentPresenter());
    ASSERT_EQ(coordinator->CurrentPresenter()->GetEffectId(), GUI_EFFECT_CROP);
    EXPECT_EQ(player->GetPlayerViewMode(), PlayerViewMode::Input) << "the crop frame is drawn on the source";
    EXPECT_TRUE(coordinator->CurrentPresenter()->IsActive());
    EXPECT_GT(coordinator->OverlayRenderCount(), 0);
    EXPECT_FALSE(effects->HasPendingChanges());
    const QRectF before = dynamic_cast<EffectItemCrop&>(*effects->GetWorkingEffect()).GetFrameRect();
    const QRectF work = coordinator->CurrentPresenter()->GetWorkRect();
    ASSERT_GT(work.width(), 0);

    // The right edge of the frame, dragged a quarter of the picture to the left.
    const QRectF frame = FrameInWorkRect(before, work);
    // Pressed at mid-height, away from the corners, so only the width should change. With a work
    // rect 480 wide the edge moves 120 pixels, and 120 / 480 is the 0.25 expected below.
    Drag(QPointF(frame.right(), frame.center().y()), QPointF(frame.right() - work.width() / 4, frame.center().y()));
    const QRectF after = dynamic_cast<EffectItemCrop&>(*effects->GetWorkingEffect()).GetFrameRect();
    EXPECT_NEAR(after.width(), before.width() - 0.25, 0.01);
    EXPECT_NEAR(after.x(), before.x(), 0.01);
    EXPECT_TRUE(effects->HasPendingChanges());
    // last() needs a non-empty list, hence the assertion first.
    ASSERT_FALSE(apply.isEmpty());
    EXPECT_TRUE(apply.last().at(0).toBool()) << "Apply is enabled";
    EXPECT_EQ(player->GetStatus(), PlayState::Paused);
}

TEST_F(OverlayEditTest, TheWatermarkDraggedOnTheVideoMovesTheWatermarkAndApplyStoresItThere)
{
    if (NotSetUp())
        return;
    QSignalSpy apply(effects.get(), &EffectController::UpdateApplyControl);
    effects->ActivateEffect(GUI_EFFECT_WATERMARK);
    Settle();
    ASSERT_TRUE(coordinator->CurrentPresenter());
    // The page picks an image.
    Core::Property page(GUI_EFFECT_WATERMARK);
    // The page gives no frame rectangle, so the watermark's first place has to come from the
    // presenter; the check on the placed width below relies on that.
    page.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, s_dir->File("mark.png"));
    page.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, true);
    page.SetChildT(GUI_EFFECT_WATERMARK_TRANSPARENCY, 0LL);
    effects->ChangeEffectSettings(page);
    Settle();
    EXPECT_EQ(player->GetPlayerViewMode(), PlayerViewMode::Output);
    ASSERT_TRUE(coordinator->CurrentPresenter()->IsActive()) << "the image is over the picture";
    const QRectF work = coordinator->CurrentPresenter()->GetWorkRect();
    ASSERT_GT(work.width(), 0);

    const auto& mark = dynamic_cast<EffectItemWatermark&>(*effects->GetWorkingEffect());
    const QRectF placed = FrameInWorkRect(mark.frameRect, work);
    ASSERT_GT(placed.width(), 0) << "the frame's first place reached the controller";
    // A copy, because mark refers to the working effect itself and could show the moved frame
    // after the drag.
    const QRectF before = mark.frameRect;
    // Grabbed at the centre, the frame moves without resizing. In a work rect of 480 by 360 the
    // offset is (-96, 36) pixels, which gives -0.2 and +0.1 as fractions.
    Drag(placed.center(), placed.center() + QPointF(-work.width() / 5, work.height() / 10));
    // Fetched again, so the check does not depend on the drag having kept the same effect object.
    const QRectF after = dynamic_cast<EffectItemWatermark&>(*effects->GetWorkingEffect()).frameRect;
    EXPECT_NEAR(after.x(), before.x() - 0.2, 0.01);
    EXPECT_NEAR(after.y(), before.y() + 0.1, 0.01);
    EXPECT_NEAR(after.width(), before.width(), 1e-6);
    EXPECT_TRUE(effects->HasPendingChanges());
    ASSERT_FALSE(apply.isEmpty());
    EXPECT_TRUE(apply.last().at(0).toBool()) << "Apply is enabled";

    // Applied, the item stores the watermark where it was dragged to.
    effects->ApplyChanges();
    EXPECT_FALSE(effects->HasPendingChanges());
    // Read from the item, not from the working effect, to show that the drag was really stored.
    const auto stored = effects->GetEffectFromItem(uid, GUI_EFFECT_WATERMARK);
    const auto& kept = dynamic_cast<EffectItemWatermark&>(*stored);
    EXPECT_NEAR(kept.frameRect.x(), after.x(), 1e-3);
    EXPECT_NEAR(kept.frameRect.y(), after.y(), 1e-3);
}
