/*
 * Decides when the active effect's frame is rendered into the overlay and when the overlay is
 * emptied, and carries settings both ways between the frame and the registered handlers.
 * AttachToPlayer wires it to the player; SetLinkToPlayer must have succeeded before an effect can
 * be chosen. Choosing an effect or switching edit mode sets m_overlayHeld, which stops overlay
 * renders until a new video stream is set. That stream raises m_refreshPending, the next draw
 * consumes it, and the signal it emits leads to UpdateOverlayImage or, with m_removalPending set,
 * RemoveOverlayImage.
 */
#include "Effect/PlayerEffectCoordinator.h"

#include "Effect/CaptionsEffectPresenter.h"
#include "Effect/CropEffectPresenter.h"
#include "Effect/EffectController.h"
#include "Effect/ImageWatermarkEffectPresenter.h"
#include "Player/PlayerController.h"
#include "core/CallStack.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "player/VideoPlaybackWindow.h"
#include "player/VideoSurface.h"
#include "widgets/SelectionFrameWidget.h"

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

#include <QCursor>
#include <QGraphicsScene>
#include <QWindow>

#include <functional>
#include <map>

namespace Brenic {

// The object raises these signals for its own slots. Qt picks the delivery at the emit: from the
// drawing thread the call is queued to the coordinator's thread, from the coordinator's own thread
// it runs at once. Direct calls from the drawing handlers would put widget and scene work on the
// wrong thread.
PlayerEffectCoordinator::PlayerEffectCoordinator(QObject* parent) : QObject(parent)
{
    connect(this, &PlayerEffectCoordinator::NeedUpdateWorkRect, this, &PlayerEffectCoordinator::UpdateWorkRect);
    connect(this, &PlayerEffectCoordinator::NeedUpdateOverlay, this, &PlayerEffectCoordinator::UpdateOverlayImage);
    connect(this, &PlayerEffectCoordinator::NeedRemoveOverlay, this, &PlayerEffectCoordinator::RemoveOverlayImage);
}

PlayerEffectCoordinator::~PlayerEffectCoordinator()
{
    // The frame widget belongs to the player widget; the presenter's item leaves its scene.
    m_frameWidget.clear();
    m_presenter.reset();
}

PlayerEffectCoordinator* PlayerEffectCoordinator::AttachToPlayer(PlayerController& player)
{
    auto* coordinator = new PlayerEffectCoordinator(&player);
    PlayerController* p = &player;
    auto link = [coordinator, p] {
        // The test on m_renderer lets this run both now and on VideoViewCreated, since a second
        // SetLinkToPlayer would throw. With no view yet it does nothing, and the signal completes
        // the link later.
        if (!p->VideoView() || coordinator->m_renderer)
            return;
        coordinator->SetLinkToPlayer(p->VideoView(), Player::VideoViewInputTarget(p->VideoView()), p->Surface());
    };
    link();
    connect(p, &PlayerController::VideoViewCreated, coordinator, link);
    // Direct, so the flags change during the emit itself; a queued call would wait for the
    // coordinator's event loop while pictures may already be drawn.
    connect(p, &PlayerController::VideoStreamSet, coordinator, &PlayerEffectCoordinator::OnPlayerVideoStreamChanged,
            Qt::DirectConnection);
    connect(p, &PlayerController::EffectPageActivated, coordinator, [coordinator](const std::string& effectId) {
        // This call comes first because it installs the presenter and settles m_removalPending;
        // EnableEffectEditMode(true) leaves that flag as it finds it.
        coordinator->SetCurrentEffect(effectId);
        coordinator->EnableEffectEditMode(true);
    });
    connect(p, &PlayerController::EffectPanelDeactivated, coordinator, [coordinator] { coordinator->EnableEffectEditMode(false); });
    connect(p, &PlayerController::EffectViewModeChanged, coordinator, [coordinator](bool outputView) {
        coordinator->SetPlayerMode(outputView);
        if (outputView)
            coordinator->UpdateCurrentEffect();
    });
    connect(coordinator, &PlayerEffectCoordinator::RequestEffectSettings, p, &PlayerController::RequestEffectSettings);
    return coordinator;
}

void PlayerEffectCoordinator::LinkToEffectController(EffectController& controller)
{
    controller.SetParameterChangeHandler(this);
    m_handlers.RegisterEventHandler(&controller);
}

void PlayerEffectCoordinator::UnlinkEffectController(EffectController& controller)
{
    controller.SetParameterChangeHandler(nullptr);
    m_handlers.UnregisterEventHandler(&controller);
}

Gui::SelectionFrameWidget* PlayerEffectCoordinator::FrameWidget() const
{
    return m_frameWidget.data();
}

QRect PlayerEffectCoordinator::GetWorkRect() const
{
    std::lock_guard<std::mutex> lock(m_workRectMutex);
    return m_workRect;
}

void PlayerEffectCoordinator::SetLinkToPlayer(QWidget* playerWidget, QObject* window,
                                              const std::shared_ptr<Player::VideoSurface>& renderer)
{
    // The checks come before the first change, so a refused call leaves the link as it was.
    if (!playerWidget)
        throw AddStack(std::invalid_argument("playerWidget is NULL"));
    if (!renderer)
        throw AddStack(std::invalid_argument("videoRendererProxy is NULL"));
    if (m_window || m_playerWidget || m_renderer)
        throw AddStack(std::logic_error("SetLinkToPlayer() has been called already"));
    // The drawing thread calls straight in; the handlers only set flags and signal.
    if (auto* gl = qobject_cast<Player::VideoPlaybackWindow*>(window)) {
        connect(gl, &Player::VideoPlaybackWindow::imageDrawBegin, this, &PlayerEffectCoordinator::HandleImageDrawBegin, Qt::DirectConnection);
        connect(gl, &Player::VideoPlaybackWindow::imageSizeChange, this, &PlayerEffectCoordinator::HandleImageSizeChange, Qt::DirectConnection);
    } else if (auto* raster = qobject_cast<Player::VideoRasterView*>(window)) {
        connect(raster, &Player::VideoRasterView::imageDrawBegin, this, &PlayerEffectCoordinator::HandleImageDrawBegin, Qt::DirectConnection);
        connect(raster, &Player::VideoRasterView::imageSizeChange, this, &PlayerEffectCoordinator::HandleImageSizeChange, Qt::DirectConnection);
    }
    m_window = window;
    m_playerWidget = playerWidget;
    m_renderer = renderer;
    auto* frame = new Gui::SelectionFrameWidget(playerWidget, window);
    m_frameWidget = frame;
    frame->setVisible(false);
    // Without an application object or a settings manager the default stays. QColor made from a
    // QRgb ignores the alpha byte, so a plain RGB value such as 0x1C202A gives an opaque colour.
    int colour = Settings::backgroundColorDefault;
    if (const App::Application* app = App::Application::Instance())
        if (auto settings = app->GetSettingsManager())
            colour = settings->GetInt(Settings::backgroundColor, Settings::backgroundColorDefault);
    frame->SetBGColor(QColor(QRgb(colour)));
}

// Looks the effect up in a table built once and gives the new presenter the frame widget's scene
// and this object as its event handler. An id outside the table is no error: the result is null,
// and SetCurrentEffect then ends the editing. An empty id or a missing frame widget throws.
std::shared_ptr<IEffectPresenter> PlayerEffectCoordinator::CreateEffectPresenter(const std::string& effectId)
{
    if (effectId.empty())
        throw AddStack(std::invalid_argument("effectId is empty"));
    if (!m_frameWidget)
        throw AddStack(std::logic_error("SetLinkToPlayer has not been called"));
    using Creator = std::function<std::shared_ptr<IEffectPresenter>(QGraphicsScene*, Gui::ISelectionFrameEventHandler*)>;
    static const std::map<GUIEffectId, Creator> presenterCreatorList = {
        {GUI_EFFECT_WATERMARK, &ImageWatermarkEffectPresenter::CreatePresenter},
        {GUI_EFFECT_CAPTIONS, &CaptionsEffectPresenter::CreatePresenter},
        {GUI_EFFECT_CROP, &CropEffectPresenter::CreatePresenter},
    };
    const auto found = presenterCreatorList.find(effectId);
    if (found == presenterCreatorList.end())
        return nullptr;
    return found->second(m_frameWidget->Scene(), this);
}

void PlayerEffectCoordinator::SetCurrentEffect(const GUIEffectId& effectId)
{
    UpdateSceeneRect();
    // Created before the old presenter goes: if this throws, m_presenter, its flag and the edit
    // mode are unchanged.
    std::shared_ptr<IEffectPresenter> next = CreateEffectPresenter(effectId);
    m_presenter.reset();
    m_presenter = std::move(next);
    // The drawing thread tests this atomic copy, because reading m_presenter there would race with
    // its replacement here.
    m_hasPresenter = bool(m_presenter);
    if (m_presenter && m_modeKnown)
        m_presenter->SetPlayerMode(m_outputView);
    // A picture size reported while there was no presenter was only stored, so the new presenter
    // gets it here.
    UpdateWorkRect();
    // The overlay is left alone for now. With a presenter an ordered removal is cancelled; without
    // one it is ordered, and the next refresh empties the overlay.
    m_overlayHeld = true;
    if (m_presenter) {
        m_frameWidget->SetEditMode(true);
        m_removalPending = false;
    } else {
        m_frameWidget->SetEditMode(false);
        SetWindowCursor(Qt::ArrowCursor);
        m_removalPending = true;
    }
    emit RequestEffectSettings();
}

// Turning editing off keeps the presenter but orders the overlay's removal, which waits until a
// stream is set and its first draw begins.
void PlayerEffectCoordinator::EnableEffectEditMode(bool on)
{
    if (m_frameWidget)
        m_frameWidget->SetEditMode(on);
    m_overlayHeld = true;
    if (!on) {
        SetWindowCursor(Qt::ArrowCursor);
        m_removalPending = true;
    }
}

// Gives the frame widget and its scene the player widget's present geometry, so that the next
// render matches a resized player. Before the link, or once one of the widgets is destroyed, it
// does nothing.
void PlayerEffectCoordinator::UpdateSceeneRect()
{
    if (!m_window || !m_frameWidget || !m_playerWidget)
        return;
    const QRect g = m_playerWidget->geometry();
    m_frameWidget->setFixedSize(g.size());
    m_frameWidget->SetSceneRect(QRectF(g));
}

double PlayerEffectCoordinator::WindowPixelRatio() const
{
    // The window's own ratio: a second screen may scale differently from the first.
    if (auto* window = qobject_cast<QWindow*>(m_window.data()))
        return window->devicePixelRatio();
    if (auto* widget = qobject_cast<QWidget*>(m_window.data()))
        return widget->devicePixelRatioF();
    return 1.0;
}

// Converts the picture's place from device to logical pixels, cutting fractions toward zero: at a
// ratio of 1.5, left 100 and width 1001 become 66 and 667.
void PlayerEffectCoordinator::HandleImageSizeChange(QRect imageRect)
{
    const double dpr = WindowPixelRatio();
    const QRect rect(int(imageRect.left() / dpr), int(imageRect.top() / dpr), int(imageRect.width() / dpr),
                     int(imageRect.height() / dpr));
    {
        // The lock must end before the signals below: a slot that runs directly calls GetWorkRect,
        // which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_workRectMutex);
        m_workRect = rect;
    }
    if (m_hasPresenter) {
        emit NeedUpdateWorkRect();
        emit RequestEffectSettings();
    }
}

void PlayerEffectCoordinator::UpdateWorkRect()
{
    if (!m_presenter)
        return;
    const QRect rect = GetWorkRect();
    const QRectF work(rect.left(), rect.top(), rect.width(), rect.height());
    m_presenter->SetWorkRect(work);
    if (m_frameWidget)
        m_frameWidget->SetWorkRect(work);
}

void PlayerEffectCoordinator::OnPlayerVideoStreamChanged()
{
    m_refreshPending = true;
    m_overlayHeld = false;
}

// The exchange reads and clears the flag in one step, so a newly set stream leads to one signal
// and later draws return at once. A removal order is consumed together with a refresh and wins
// over an update.
void PlayerEffectCoordinator::HandleImageDrawBegin()
{
    if (!m_refreshPending.exchange(false))
        return;
    if (m_removalPending.exchange(false))
        emit NeedRemoveOverlay();
    else
        emit NeedUpdateOverlay();
}

void PlayerEffectCoordinator::UpdateOverlayImage()
{
    if (!m_presenter || m_overlayHeld || !m_renderer || !m_frameWidget)
        return;
    // An inactive presenter gets a null image in place of its frame, and the render count is not
    // raised.
    if (!m_presenter->IsActive()) {
        m_renderer->SetOverlay(kOverlayNumber, QImage());
        return;
    }
    QImage image = m_frameWidget->RenderToImage();
    const double dpr = WindowPixelRatio();
    // The picture is in device pixels, so the image is enlarged to match: at a ratio of 1.5 a
    // width of 640 becomes 960, and the height keeps the proportion.
    if (!image.isNull() && dpr != 1.0)
        image = image.scaledToWidth(int(dpr * image.width()), Qt::FastTransformation);
    ++m_renders;
    m_renderer->SetOverlay(kOverlayNumber, image);
}

void PlayerEffectCoordinator::RemoveOverlayImage()
{
    if (m_renderer)
        m_renderer->SetOverlay(kOverlayNumber, QImage());
}

// With no presenter the call is ignored; with another effect's id it throws. Of the presenter's
// exceptions just std::logic_error is caught, others go on to the caller. After a successful
// change the overlay is rendered anew unless it is held.
void PlayerEffectCoordinator::OnEffectParameterChanged(GUIEffectId effectId, const Core::Property& settings)
{
    if (!m_presenter)
        return;
    if (effectId != m_presenter->GetEffectId())
        throw AddStack(std::logic_error("Not a current effectId specified"));
    // The settings come from the user (an image that does not load, say): the frame stays as it
    // was, and nothing is thrown into the editor's slots.
    try {
        m_presenter->ChangeParameters(settings);
    } catch (const std::logic_error& e) {
        LOG(ERROR) << "The frame over the picture did not take the settings: " << boost::diagnostic_information(e);
        return;
    }
    UpdateSceeneRect();
    UpdateOverlayImage();
}

void PlayerEffectCoordinator::OnSelectionFrameGeometryChanged(const QRectF& frame)
{
    if (!m_presenter)
        return;
    UpdateOverlayImage();
    const Core::Property property =
        PropertyFromSelectionFrameParameters(m_presenter->GetEffectId(), frame, m_presenter->GetWorkRect());
    // A local copy, so the loop over the handlers does not depend on m_presenter staying the same.
    const GUIEffectId effectId = m_presenter->GetEffectId();
    // A frame moves from inside the mouse's event handling, where nothing may throw.
    try {
        m_handlers.PerformForEachEventHandler([&](IEffectParameterChangeHandler* handler) {
            handler->OnEffectParameterChanged(effectId, Core::Property(property));
        });
    } catch (const std::exception& e) {
        LOG(ERROR) << "The frame's new place was not taken: " << boost::diagnostic_information(e);
    }
}

void PlayerEffectCoordinator::OnNeedUpdate()
{
    UpdateOverlayImage();
}

void PlayerEffectCoordinator::OnCursorChanged(Qt::CursorShape shape)
{
    SetWindowCursor(shape);
}

// The link may hold either kind of object. If it has been destroyed, both casts give null and
// nothing happens.
void PlayerEffectCoordinator::SetWindowCursor(Qt::CursorShape shape)
{
    if (auto* window = qobject_cast<QWindow*>(m_window.data()))
        window->setCursor(QCursor(shape));
    else if (auto* widget = qobject_cast<QWidget*>(m_window.data()))
        widget->setCursor(QCursor(shape));
}

// Remembers the view even without a presenter, so that SetCurrentEffect can pass it to the next
// one. The rects are brought up to date before the render that uses them.
void PlayerEffectCoordinator::SetPlayerMode(bool outputView)
{
    m_modeKnown = true;
    m_outputView = outputView;
    if (m_presenter)
        m_presenter->SetPlayerMode(outputView);
    UpdateSceeneRect();
    UpdateWorkRect();
    UpdateOverlayImage();
}

void PlayerEffectCoordinator::UpdateCurrentEffect()
{
    UpdateSceeneRect();
    UpdateWorkRect();
    UpdateOverlayImage();
}

} // namespace Brenic
