/*
 * Makes one OpenGL context, tests it by making it current once, and keeps it for sharing; a null
 * context means drawing without OpenGL.
 */
#include "framework/OglManager.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <glog/logging.h>

namespace Brenic {
namespace Ogl {

OglManager& OglManager::GetInstance()
{
    static OglManager instance;
    return instance;
}

OglManager::OglManager() = default;
OglManager::~OglManager() = default;

void OglManager::Initialize(QSurface* surface)
{
    if (m_initialized)
        return;
    // Set before the checks, so a failed attempt also counts as done and is not repeated until
    // Deinitialize clears the flag.
    m_initialized = true;
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal")
        return;
    if (!surface) {
        m_surface = std::make_unique<QOffscreenSurface>();
        m_surface->create();
        if (!m_surface->isValid()) {
            m_surface.reset();
            return;
        }
        surface = m_surface.get();
    }
    auto context = std::make_unique<QOpenGLContext>();
    if (!context->create() || !context->makeCurrent(surface)) {
        LOG(WARNING) << "OpenGL context manager: no context, views draw without OpenGL";
        m_surface.reset();
        return;
    }
    // The test left the context current on this thread; it is released before being stored.
    context->doneCurrent();
    m_context = std::move(context);
}

void OglManager::Deinitialize()
{
    // The context goes before the offscreen surface it was made current on.
    m_context.reset();
    m_surface.reset();
    m_initialized = false;
}

} // namespace Ogl
} // namespace Brenic
