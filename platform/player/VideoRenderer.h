// Where the player puts its pictures: a renderer takes a converted picture on the engine's thread.
#pragma once

#include <QImage>

namespace Brenic {
namespace Player {

class IVideoRenderer {
public:
    virtual ~IVideoRenderer() = default;
    // Any thread. displayAspect is the picture's width over height as it is shown (0: the image's).
    virtual void RenderFrame(const QImage& image, double displayAspect) = 0;
};

} // namespace Player
} // namespace Brenic
