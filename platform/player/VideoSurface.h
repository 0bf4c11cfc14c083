// The picture a video view shows, shared by the engine (which writes the newest frame on its
// thread) and the view (which paints it on the GUI thread). The view may go before the engine:
// the surface outlives it and only drops its listener, so a late frame reaches nothing.
#pragma once

#include "player/VideoRenderer.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>
#include <map>
#include <mutex>

class QPainter;

namespace Brenic {
namespace Player {

// How the picture fits the view: 0 the source's display aspect, 2 the output frame's.
enum ViewResizeMode { ResizeKeepSourceAspect = 0, ResizeKeepOutputAspect = 2 };

class VideoSurface : public IVideoRenderer {
public:
    void RenderFrame(const QImage& image, double displayAspect) override;

    // Called (on the engine's thread, under the surface's lock) after each new frame; the view
    // schedules a repaint there and must not call back into the surface.
    void SetListener(std::function<void()> listener);
    void SetBackgroundColor(const QColor& colour);
    void SetResizeMode(ViewResizeMode mode);
    // A horizontal shift of the picture (a pan), in view pixels.
    void SetFrameOffset(int offset);
    // An overlay drawn over the whole view (its image covers the view) until replaced; a null
    // image removes it. The view is repainted.
    void SetOverlay(int number, const QImage& image);

    // Paints the picture letterboxed into the size; returns its rectangle.
    QRect Paint(QPainter& painter, const QSize& size) const;
    QImage CurrentImage() const;
    int FramesRendered() const;

private:
    mutable std::mutex m_mutex;
    QImage m_image;
    double m_aspect = 0;
    QColor m_background{28, 32, 42};
    ViewResizeMode m_mode = ResizeKeepSourceAspect;
    int m_offset = 0;
    std::map<int, QImage> m_overlays;
    std::function<void()> m_listener;
    int m_frames = 0;
};

} // namespace Player
} // namespace Brenic
