// The coordinator of the frames over the video, attached to the real player controller showing a
// generated clip in its (raster, offscreen) view: linking, the presenter per effect, the overlay
// flags' timing, the work rect from the view, and frames dragged with mouse events synthesised on
// the video window, whose new place reaches the registered handler as an effect property.
#include "Effect/CropEffectPresenter.h"
#include "Effect/PlayerEffectCoordinator.h"
#include "Player/PlayerControlPanel.h"
#include "Player/PlayerController.h"

#include "support/ClipSuite.h"
#include "support/PreviewFixture.h"
#include "support/TestCatalogue.h"
#include "support/WaitUntil.h"

#include "engine/TranscoderModel.h"
#include "player/AudioOutputDevice.h"
#include "player/VideoPlaybackWindow.h"
#include "widgets/SelectionFrameWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>

using namespace Brenic;

namespace {

struct RecordingHandler : IEffectParameterChangeHandler {
    std::vector<std::pair<GUIEffectId, Core::Property>> calls;
    void OnEffectParameterChanged(GUIEffectId id, const Core::Property& settings) override { calls.emplace_back(id, settings); }
};

QRectF RelativeFrame(const Core::Property& p)
{
    return QRectF(p[GUI_EFFECT_SELECTION_FRAME_X].GetDouble(), p[GUI_EFFECT_SELECTION_FRAME_Y].GetDouble(),
                  p[GUI_EFFECT_SELECTION_FRAME_WIDTH].GetDouble(), p[GUI_EFFECT_SELECTION_FRAME_HEIGHT].GetDouble());
}

Core::Property CropTree(const QRectF& relative)
{
    Core::Property p(GUI_EFFECT_CROP);
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, relative.x());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, relative.y());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, relative.width());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, relative.height());
    return p;
}

class PlayerEffectCoordinatorTest : public Test::ClipSuite<PlayerEffectCoordinatorTest> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        return dir.MakeClip("clip.mkv", 2.0, "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        if (NotSetUp())
            return;
        model = std::make_unique<TranscoderModel>(1);
        uid = Brenic::Test::AddAnalysedClip(*model, P("clip.mkv"), ioPath(s_dir->Path().string()));
        stack = Brenic::Test::PreviewStack();
        stack->resize(640, 360);
        panel = std::make_unique<PlayerControlPanel>();
        player = std::make_unique<PlayerController>(*model, nullptr, Player::AudioOutputDevice::Create(true));
        Brenic::Test::StartPlayer(*player, *stack, *panel);
        coordinator = PlayerEffectCoordinator::AttachToPlayer(*player);
        coordinator->GetEffectChangeHandlerList().RegisterEventHandler(&handler);
        player->SetFileForPlayback(uid);
        stack->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
        Settle();
    }
    void TearDown() override
    {
        player.reset();
        panel.reset();
        stack.reset();
        model.reset();
    }
    void Settle()
    {
        player->Engine().WaitIdle();
        QCoreApplication::processEvents();
        player->Engine().WaitIdle();
        QCoreApplication::processEvents();
    }
    QObject* Window() const { return Player::VideoViewInputTarget(player->VideoView()); }
    // The view draws again (and so begins a frame).
    void Draw()
    {
        player->VideoView()->repaint();
        QCoreApplication::processEvents();
    }
    // The crop page opened with a frame on the picture: activation, a video stream set, a drawn
    // frame, and the settings the effect controller would answer with.
    void ActivateCrop(const QRectF& relative)
    {
        player->SetPlayerViewMode(PlayerViewMode::Input);
        Settle();
        player->OnEffectPageActivated(GUI_EFFECT_CROP);
        coordinator->OnEffectParameterChanged(GUI_EFFECT_CROP, CropTree(relative));
        player->OnNeedRebuildNet();  // as an activation rebuilds the preview
        Settle();
        Draw();
    }
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, button, held, Qt::NoModifier);
        QApplication::sendEvent(Window(), &event);
    }

    std::unique_ptr<TranscoderModel> model;
    std::string uid;
    std::unique_ptr<QStackedWidget> stack;
    std::unique_ptr<PlayerControlPanel> panel;
    std::unique_ptr<PlayerController> player;
    PlayerEffectCoordinator* coordinator = nullptr;
    RecordingHandler handler;
};

} // namespace

TEST_F(PlayerEffectCoordinatorTest, LinkingIsOnceAndAPresenterServesOnlyTheFramedEffects)
{
    if (NotSetUp())
        return;
    ASSERT_NE(coordinator->FrameWidget(), nullptr);
    EXPECT_FALSE(coordinator->FrameWidget()->isVisible());
    auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return std::string(e.what()).substr(0, std::string(e.what()).find('\n'));
        }
        return std::string();
    };
    QWidget* frameWidget = coordinator->FrameWidget();
    EXPECT_EQ(message([&] { coordinator->SetLinkToPlayer(player->VideoView(), Window(), player->Surface()); }),
              "SetLinkToPlayer() has been called already");
    EXPECT_EQ(coordinator->FrameWidget(), frameWidget) << "the first link stays";
    PlayerEffectCoordinator unlinked;
    EXPECT_EQ(message([&] { unlinked.SetLinkToPlayer(nullptr, nullptr, nullptr); }), "playerWidget is NULL");
    EXPECT_EQ(message([&] { unlinked.SetLinkToPlayer(player->VideoView(), nullptr, nullptr); }), "videoRendererProxy is NULL");
    EXPECT_EQ(message([&] { unlinked.SetCurrentEffect(GUI_EFFECT_CROP); }), "SetLinkToPlayer has not been called");
    EXPECT_EQ(message([&] { coordinator->SetCurrentEffect(""); }), "effectId is empty");
    unlinked.OnEffectParameterChanged(GUI_EFFECT_CROP, CropTree({0, 0, 1, 1}));  // no presenter: ignored

    const struct {
        const GUIEffectId* id;
        bool framed;
    } effects[] = {{&GUI_EFFECT_CROP, true},     {&GUI_EFFECT_WATERMARK, true}, {&GUI_EFFECT_CAPTIONS, true},
                   {&GUI_EFFECT_ROTATE, false},  {&GUI_EFFECT_TRIM, false},     {&GUI_EFFECT_ADJUST_COLORS, false}};
    QSignalSpy requests(player.get(), &PlayerController::RequestEffectSettings);
    for (const auto& e : effects) {
        coordinator->SetCurrentEffect(*e.id);
        EXPECT_EQ(bool(coordinator->CurrentPresenter()), e.framed) << *e.id;
        if (e.framed) {
            EXPECT_EQ(coordinator->CurrentPresenter()->GetEffectId(), *e.id);
        }
        EXPECT_EQ(coordinator->FrameWidget()->EditMode(), e.framed);
        EXPECT_EQ(coordinator->IsOverlayRemovalPending(), !e.framed);
    }
    EXPECT_EQ(requests.count(), int(std::size(effects))) << "each asks the controller for the settings";
    coordinator->SetCurrentEffect(GUI_EFFECT_CROP);
    EXPECT_THROW(coordinator->OnEffectParameterChanged(GUI_EFFECT_WATERMARK, Core::Property(GUI_EFFECT_WATERMARK)),
                 std::logic_error);
    // A watermark file that is no image is not thrown at the editor: the frame stays without one.
    coordinator->SetCurrentEffect(GUI_EFFECT_WATERMARK);
    Core::Property broken(GUI_EFFECT_WATERMARK);
    broken.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, P("clip.mkv").utf8string());
    EXPECT_NO_THROW(coordinator->OnEffectParameterChanged(GUI_EFFECT_WATERMARK, broken));
    EXPECT_FALSE(coordinator->CurrentPresenter()->IsActive());
}

TEST_F(PlayerEffectCoordinatorTest, TheOverlayWaitsForTheNextVideoStreamAndIsRenderedOnceThen)
{
    if (NotSetUp())
        return;
    player->SetPlayerViewMode(PlayerViewMode::Input);
    Settle();
    player->OnEffectPageActivated(GUI_EFFECT_CROP);
    EXPECT_TRUE(coordinator->IsOverlayHeld());
    // While held, neither settings nor frame moves render.
    coordinator->OnEffectParameterChanged(GUI_EFFECT_CROP, CropTree({0.25, 0.25, 0.5, 0.5}));
    coordinator->CurrentPresenter()->SetFrameRect(QRectF(10, 10, 100, 100));
    Draw();
    EXPECT_EQ(coordinator->OverlayRenderCount(), 0);
    // The engine sets a video stream (on its own thread); the next drawn frame renders once.
    std::thread engine([this] { coordinator->OnPlayerVideoStreamChanged(); });
    engine.join();
    EXPECT_FALSE(coordinator->IsOverlayHeld());
    Draw();
    EXPECT_EQ(coordinator->OverlayRenderCount(), 1);
    Draw();
    EXPECT_EQ(coordinator->OverlayRenderCount(), 1) << "not per drawn frame";
    // The panel closes: the overlay goes at the first frame drawn after the next video stream.
    player->OnEffectPanelDeactivated();
    EXPECT_TRUE(coordinator->IsOverlayRemovalPending());
    coordinator->OnPlayerVideoStreamChanged();
    Draw();
    EXPECT_FALSE(coordinator->IsOverlayRemovalPending());
    EXPECT_EQ(coordinator->OverlayRenderCount(), 1);
}

TEST_F(PlayerEffectCoordinatorTest, TheCropFrameIsDraggedOnThePictureAndReportsItsNewPlace)
{
    if (NotSetUp())
        return;
    player->SetPlayerViewMode(PlayerViewMode::Input);
    Settle();
    const QImage before = player->VideoView()->grab().toImage();
    ActivateCrop({0.25, 0.25, 0.5, 0.5});
    // The work rect is the drawn picture (a 4:3 clip letterboxed in the 640x360 view).
    const QRect work = coordinator->GetWorkRect();
    ASSERT_GT(work.width(), 0);
    EXPECT_EQ(work.height(), 360);
    EXPECT_NEAR(work.width(), 480, 2);
    EXPECT_GT(coordinator->OverlayRenderCount(), 0) << "the frame shows over the picture";
    const QImage after = player->VideoView()->grab().toImage();
    ASSERT_EQ(after.size(), before.size());
    // The picture outside the frame is dimmed, inside it is as it was.
    int brightOutside = 0, dimmed = 0, insideChanged = 0;
    for (int y = work.top() + 4; y < work.bottom() - 4; y += 8) {
        for (int x = work.left() + 4; x < work.right() - 4; x += 8) {
            const double rx = double(x - work.left()) / work.width(), ry = double(y - work.top()) / work.height();
            const bool inFrame = rx > 0.27 && rx < 0.73 && ry > 0.27 && ry < 0.73;
            const bool outFrame = rx < 0.23 || rx > 0.77 || ry < 0.23 || ry > 0.77;
            const int was = qGray(before.pixel(x, y)), now = qGray(after.pixel(x, y));
            if (inFrame && std::abs(now - was) > 3)
                ++insideChanged;
            if (outFrame && was > 60) {
                ++brightOutside;
                if (now < was - 20)
                    ++dimmed;
            }
        }
    }
    ASSERT_GT(brightOutside, 20) << "the picture shows";
    // All but the size caption, which sits above the frame.
    EXPECT_GE(dimmed * 100, brightOutside * 95) << dimmed << " of " << brightOutside;
    EXPECT_EQ(insideChanged, 0);

    QSignalSpy clicks(panel->GetPlayPauseButton(), &QAbstractButton::clicked);
    const QRectF frame(work.x() + 0.25 * work.width(), work.y() + 0.25 * work.height(), 0.5 * work.width(), 0.5 * work.height());
    const QPointF from = frame.center();
    const QPointF to = from + QPointF(40, 20);
    handler.calls.clear();
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_FALSE(handler.calls.empty());
    EXPECT_EQ(handler.calls.back().first, GUI_EFFECT_CROP);
    const QRectF moved = RelativeFrame(handler.calls.back().second);
    EXPECT_NEAR(moved.x(), 0.25 + 40.0 / work.width(), 1e-9);
    EXPECT_NEAR(moved.y(), 0.25 + 20.0 / work.height(), 1e-9);
    EXPECT_NEAR(moved.width(), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(handler.calls.back().second[GUI_EFFECT_WORK_RECT_WIDTH].GetDouble(), work.width());
    EXPECT_EQ(clicks.count(), 0) << "a drag of the frame does not toggle playback";

    // A resize at the right edge, held inside the picture.
    const QPointF edge(frame.right() + 40, frame.center().y() + 20);
    Mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, edge + QPointF(1000, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, edge + QPointF(1000, 0), Qt::LeftButton, Qt::NoButton);
    const QRectF wider = RelativeFrame(handler.calls.back().second);
    EXPECT_NEAR(wider.x() + wider.width(), 1.0, 1e-9) << "up to the picture's right edge";
    EXPECT_NEAR(wider.x(), moved.x(), 1e-9);

    // A click beside the frame is the picture's: it toggles playback.
    Mouse(QEvent::MouseButtonPress, QPointF(work.left() + 5, work.top() + 5), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPointF(work.left() + 5, work.top() + 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 1);

    // Out of edit mode the frame takes no mouse.
    player->OnEffectPanelDeactivated();
    const size_t calls = handler.calls.size();
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(handler.calls.size(), calls);
}

TEST_F(PlayerEffectCoordinatorTest, TheWorkRectFollowsTheViewAlsoFromAnotherThread)
{
    if (NotSetUp())
        return;
    ActivateCrop({0.25, 0.25, 0.5, 0.5});
    // The drawing thread reports a new image rectangle (device pixels; a ratio of 1 here).
    std::thread drawing([this] { QMetaObject::invokeMethod(coordinator, "HandleImageSizeChange", Qt::DirectConnection, Q_ARG(QRect, QRect(QPoint(10, 20), QPoint(1929, 1099)))); });
    drawing.join();
    EXPECT_EQ(coordinator->GetWorkRect(), QRect(10, 20, 1920, 1080));
    EXPECT_EQ(coordinator->GetWorkRect().right(), 1929);
    // Its follow-up runs on the GUI thread: the presenter takes the new work rect.
    QCoreApplication::processEvents();
    EXPECT_EQ(coordinator->CurrentPresenter()->GetWorkRect(), QRectF(10, 20, 1920, 1080));
}

// The view reports its image in device pixels; the work rect is in the view's own logical pixels
// (also run with a scale factor of 2, where the example reads (5, 10, 960, 540)).
TEST_F(PlayerEffectCoordinatorTest, TheWorkRectIsInTheViewsOwnPixelsAtItsRatio)
{
    if (NotSetUp())
        return;
    ActivateCrop({0.25, 0.25, 0.5, 0.5});
    const double dpr = player->VideoView()->devicePixelRatioF();
    QMetaObject::invokeMethod(coordinator, "HandleImageSizeChange", Qt::DirectConnection,
                              Q_ARG(QRect, QRect(QPoint(10, 20), QPoint(1929, 1099))));
    const QRect expected(int(10 / dpr), int(20 / dpr), int(1920 / dpr), int(1080 / dpr));
    EXPECT_EQ(coordinator->GetWorkRect(), expected) << "at a ratio of " << dpr;
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
        ASSERT_EQ(dpr, 2.0) << "the scaled run";
    }
    if (dpr == 2.0) {
        EXPECT_EQ(coordinator->GetWorkRect(), QRect(5, 10, 960, 540));
        EXPECT_EQ(coordinator->GetWorkRect().right(), 964);
        EXPECT_EQ(coordinator->GetWorkRect().bottom(), 549);
    }
}
