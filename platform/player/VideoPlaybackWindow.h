// The views that show the player's pictures: an OpenGL window (embedded in a widget container,
// which owns it) where OpenGL works, and a raster widget where it does not, so that the preview
// always starts. Both paint the shared surface on the GUI thread, which is their drawing thread.
#pragma once

#include "player/VideoSurface.h"

#include <QOpenGLWindow>
#include <QWidget>

#include <memory>

namespace Brenic {
namespace Player {

class VideoPlaybackWindow : public QOpenGLWindow {
    Q_OBJECT
public:
    explicit VideoPlaybackWindow(std::shared_ptr<VideoSurface> surface);
    ~VideoPlaybackWindow() override;

signals:
    void imageDrawBegin();
    void imageSizeChange(QRect rect);  // in device pixels

protected:
    void paintGL() override;

private:
    std::shared_ptr<VideoSurface> m_surface;
    QRect m_drawn;
};

class VideoRasterView : public QWidget {
    Q_OBJECT
public:
    VideoRasterView(std::shared_ptr<VideoSurface> surface, QWidget* parent);
    ~VideoRasterView() override;

signals:
    void imageDrawBegin();
    void imageSizeChange(QRect rect);  // in device pixels

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<VideoSurface> m_surface;
    QRect m_drawn;
};

// The view for the surface: a container of the OpenGL window where an OpenGL context can be made
// on this display, else the raster widget (logged once). The parent owns what it returns.
QWidget* CreateVideoView(const std::shared_ptr<VideoSurface>& surface, QWidget* parent);
// What receives the mouse over a view of CreateVideoView: the OpenGL window inside a container,
// else the view itself.
QObject* VideoViewInputTarget(QWidget* view);
// Whether the last CreateVideoView made the OpenGL window.
bool VideoViewUsesOpenGL();

} // namespace Player
} // namespace Brenic
