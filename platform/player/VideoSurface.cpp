#include "player/VideoSurface.h"

#include <QPainter>

namespace Brenic {
namespace Player {

void VideoSurface::RenderFrame(const QImage& image, double displayAspect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_image = image;
    m_aspect = displayAspect;
    ++m_frames;
    // Under the lock: the view cannot go while it is told (it drops the listener first).
    if (m_listener)
        m_listener();
}

void VideoSurface::SetListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
}

void VideoSurface::SetBackgroundColor(const QColor& colour)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_background = colour;
}

void VideoSurface::SetResizeMode(ViewResizeMode mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode = mode;
}

void VideoSurface::SetFrameOffset(int offset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_offset = offset;
}

void VideoSurface::SetOverlay(int number, const QImage& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (image.isNull())
        m_overlays.erase(number);
    else
        m_overlays[number] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Shown also while the picture stands still.
    if (m_listener)
        m_listener();
}

QImage VideoSurface::CurrentImage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image;
}

int VideoSurface::FramesRendered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

QRect VideoSurface::Paint(QPainter& painter, const QSize& size) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    painter.fillRect(QRect(QPoint(0, 0), size), m_background);
    if (m_image.isNull() || size.isEmpty())
        return QRect();
    // Both modes keep the aspect the picture is shown with; the engine already hands out the
    // output frame's picture in the output view.
    const double aspect = m_aspect > 0 ? m_aspect : double(m_image.width()) / std::max(1, m_image.height());
    int w = size.width();
    int h = int(w / aspect + 0.5);
    if (h > size.height()) {
        h = size.height();
        w = int(h * aspect + 0.5);
    }
    const QRect target((size.width() - w) / 2 + m_offset, (size.height() - h) / 2, w, h);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
    // Overlays are in window space: each covers the whole view.
    for (const auto& overlay : m_overlays)
        painter.drawImage(QRect(QPoint(0, 0), size), overlay.second);
    return target;
}

} // namespace Player
} // namespace Brenic
