// Puts the editing frame of the active effect (crop, image watermark, captions) over the preview's
// picture: one presenter keeps its frame in the scene of a hidden selection-frame widget, the scene
// is rendered into an image and laid over the picture as an overlay, and the user's moves and
// resizes of the frame go back to the registered handlers (the effect controller) as an effect
// property. The video window reports its drawing on its own thread and the player engine reports
// a set video stream on its thread: those calls only set flags (atomic) and the work rect (under
// a lock) and signal; all widget, scene and overlay work runs on the coordinator's thread.
#pragma once

#include "Effect/IEffectParameterChangeHandler.h"
#include "Effect/IEffectPresenter.h"
#include "widgets/SelectionFrameGraphicsItem.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <atomic>
#include <memory>
#include <mutex>

class QWindow;

namespace Brenic {

namespace Player {
class VideoSurface;
}
namespace Gui {
class SelectionFrameWidget;
}
class PlayerController;
class EffectController;

namespace Settings {
// The colour (RGB) of the frame widget's background.
inline const std::string backgroundColor = "backgroundColor";
inline constexpr int backgroundColorDefault = 0x1C202A;
} // namespace Settings

class PlayerEffectCoordinator : public QObject,
                                public IEffectParameterChangePublisher,
                                public IEffectParameterChangeHandler,
                                public Gui::ISelectionFrameEventHandler {
    Q_OBJECT
public:
    // The number of the overlay the frames are drawn in.
    static constexpr int kOverlayNumber = 17;

    explicit PlayerEffectCoordinator(QObject* parent = nullptr);
    ~PlayerEffectCoordinator() override;

    // Made as the player controller's Qt child and driven by its signals: linked to its video
    // view (now, or when the view is made), told of set video streams, effect pages, the panel
    // closing and view switches; its settings requests are relayed by the player.
    static PlayerEffectCoordinator* AttachToPlayer(PlayerController& player);
    // Both ways with the effect controller: it hands the active effect's settings to this
    // coordinator, and a moved frame reaches it as an edit. (The player's RequestEffectSettings
    // reaches the controller's ResendActiveEffectSettings through the effect mediator.) The
    // controller must outlive the link or call UnlinkEffectController first.
    void LinkToEffectController(EffectController& controller);
    void UnlinkEffectController(EffectController& controller);

    // Once: the widget that holds the video view, what receives the view's mouse and drawing
    // signals (the OpenGL window or the raster view), and where overlays go.
    void SetLinkToPlayer(QWidget* playerWidget, QObject* window, const std::shared_ptr<Player::VideoSurface>& renderer);
    void SetCurrentEffect(const GUIEffectId& effectId);
    void EnableEffectEditMode(bool on);
    // outputView: the player shows the converted result.
    void SetPlayerMode(bool outputView);
    void UpdateCurrentEffect();
    // Any thread (the player engine's).
    void OnPlayerVideoStreamChanged();

    EffectParameterChangeHandlerList& GetEffectChangeHandlerList() override { return m_handlers; }
    // The active effect's settings: the frame follows them. Settings the frame cannot take (an
    // image that does not load, a transparency out of range) are logged and leave it as it was.
    void OnEffectParameterChanged(GUIEffectId effectId, const Core::Property& settings) override;

    // Gui::ISelectionFrameEventHandler, from the presenters' items.
    void OnNeedUpdate() override;
    void OnSelectionFrameGeometryChanged(const QRectF& frame) override;
    void OnCursorChanged(Qt::CursorShape shape) override;

    const std::shared_ptr<IEffectPresenter>& CurrentPresenter() const { return m_presenter; }
    Gui::SelectionFrameWidget* FrameWidget() const;
    QRect GetWorkRect() const;
    bool IsOverlayHeld() const { return m_overlayHeld; }
    bool IsOverlayRefreshPending() const { return m_refreshPending; }
    bool IsOverlayRemovalPending() const { return m_removalPending; }
    // How many overlay images were rendered so far.
    int OverlayRenderCount() const { return m_renders; }

signals:
    void RequestEffectSettings();
    void NeedUpdateWorkRect();
    void NeedUpdateOverlay();
    void NeedRemoveOverlay();

public slots:
    void UpdateOverlayImage();
    void RemoveOverlayImage();
    void UpdateWorkRect();

private slots:
    // The window's drawing thread.
    void HandleImageDrawBegin();
    void HandleImageSizeChange(QRect imageRect);

private:
    void UpdateSceeneRect();
    std::shared_ptr<IEffectPresenter> CreateEffectPresenter(const std::string& effectId);
    double WindowPixelRatio() const;
    void SetWindowCursor(Qt::CursorShape shape);

    QPointer<QObject> m_window;
    QPointer<QWidget> m_playerWidget;
    std::shared_ptr<Player::VideoSurface> m_renderer;
    EffectParameterChangeHandlerList m_handlers;
    std::shared_ptr<IEffectPresenter> m_presenter;
    QPointer<Gui::SelectionFrameWidget> m_frameWidget;
    mutable std::mutex m_workRectMutex;
    QRect m_workRect;  // logical pixels of the player widget; the null rect until the first image
    std::atomic<bool> m_refreshPending{false};
    std::atomic<bool> m_removalPending{false};
    std::atomic<bool> m_overlayHeld{false};
    std::atomic<bool> m_hasPresenter{false};
    std::atomic<int> m_renders{0};
    // The view the player was last switched to; a new presenter starts in it.
    bool m_modeKnown = false;
    bool m_outputView = true;
};

} // namespace Brenic
