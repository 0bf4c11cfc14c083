/*
 * Creates the widget that shows a VideoSurface and repaints it when the surface announces a
 * change. CreateVideoView probes for OpenGL and returns either a container around the OpenGL
 * window or the raster widget; VideoViewInputTarget later finds the window again through a
 * property on the container. Both views register a listener on construction, draw through the
 * surface's Paint and clear the listener on destruction.
 */
#include "player/VideoPlaybackWindow.h"

#include <glog/logging.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <atomic>
#include <mutex>

namespace Brenic {
namespace Player {

namespace {

std::atomic<bool> g_usesOpenGL{false};

// Repaints the view from any thread. The surface calls this under its lock, and the view drops
// it (under the same lock) before it goes, so the view exists while the repaint is queued; Qt
// drops queued calls to a receiver deleted meanwhile.
template <class View>
std::function<void()> Repainter(View* view)
{
    return [view]() { QMetaObject::invokeMethod(view, "update", Qt::QueuedConnection); };
}

// Probes by really creating a context, which is thrown away on return; the two platform names are
// refused first, without trying.
bool OpenGLWorks()
{
    if (QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal")
        return false;
    QOpenGLContext context;
    return context.create() && context.isValid();
}

} // namespace

VideoPlaybackWindow::VideoPlaybackWindow(std::shared_ptr<VideoSurface> surface) : m_surface(std::move(surface))
{
    m_surface->SetListener(Repainter(this));
}

VideoPlaybackWindow::~VideoPlaybackWindow()
{
    m_surface->SetListener(nullptr);
}

void VideoPlaybackWindow::paintGL()
{
    emit imageDrawBegin();
    QPainter painter(this);
    const QRect drawn = m_surface->Paint(painter, size());
    const qreal dpr = devicePixelRatio();
    // Paint answers in logical pixels: at a ratio of 1.5, a picture at (10, 0) of 640x360 is
    // reported as (15, 0) of 960x540.
    const QRect device(QPoint(int(drawn.x() * dpr), int(drawn.y() * dpr)), drawn.size() * dpr);
    // m_drawn starts as a null rectangle, the same as Paint gives without a picture, so the signal
    // first goes out once something is drawn.
    if (device != m_drawn) {
        m_drawn = device;
        emit imageSizeChange(device);
    }
}

VideoRasterView::VideoRasterView(std::shared_ptr<VideoSurface> surface, QWidget* parent)
    : QWidget(parent), m_surface(std::move(surface))
{
    // Paint fills the whole view before drawing, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 90);
    m_surface->SetListener(Repainter(this));
}

VideoRasterView::~VideoRasterView()
{
    m_surface->SetListener(nullptr);
}

void VideoRasterView::paintEvent(QPaintEvent*)
{
    emit imageDrawBegin();
    QPainter painter(this);
    const QRect drawn = m_surface->Paint(painter, size());
    const qreal dpr = devicePixelRatioF();
    const QRect device(QPoint(int(drawn.x() * dpr), int(drawn.y() * dpr)), drawn.size() * dpr);
    if (device != m_drawn) {
        m_drawn = device;
        emit imageSizeChange(device);
    }
}

QWidget* CreateVideoView(const std::shared_ptr<VideoSurface>& surface, QWidget* parent)
{
    if (OpenGLWorks()) {
        g_usesOpenGL = true;
        auto* window = new VideoPlaybackWindow(surface);
        // The container owns the window and deletes it with itself.
        QWidget* container = QWidget::createWindowContainer(window, parent);
        container->setMinimumSize(160, 90);
        // Stored as a plain QObject pointer because VideoViewInputTarget reads it back as exactly
        // that type.
        container->setProperty("videoWindow", QVariant::fromValue<QObject*>(window));
        return container;
    }
    static std::once_flag logged;
    std::call_once(logged, [] { LOG(INFO) << "OpenGL is not available: the preview draws its pictures in software"; });
    g_usesOpenGL = false;
    return new VideoRasterView(surface, parent);
}

QObject* VideoViewInputTarget(QWidget* view)
{
    if (!view)
        return nullptr;
    // A view without the property, such as the raster widget, yields null here and is its own
    // target.
    QObject* window = view->property("videoWindow").value<QObject*>();
    return window ? window : view;
}

bool VideoViewUsesOpenGL()
{
    return g_usesOpenGL;
}

} // namespace Player
} // namespace Brenic
