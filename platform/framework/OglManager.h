// Holds the OpenGL context that the views share, or notes that they draw without OpenGL.
#pragma once

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QSurface;

namespace Brenic {
namespace Ogl {

class OglManager {
public:
    static OglManager& GetInstance();

    // GUI thread. Without a surface an offscreen one is made. Never throws: where no context can be
    // made, IsOpenGLAvailable stays false.
    void Initialize(QSurface* surface);
    void Deinitialize();

    bool IsInitialized() const { return m_initialized; }
    bool IsOpenGLAvailable() const { return m_context != nullptr; }
    QOpenGLContext* GetSharedContext() const { return m_context.get(); }

private:
    OglManager();
    ~OglManager();

    bool m_initialized = false;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
};

} // namespace Ogl
} // namespace Brenic
