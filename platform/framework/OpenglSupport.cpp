#include "framework/OpenglSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <glog/logging.h>

namespace Brenic {
namespace App {

void HighDpiFix()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

void UseDesktopOpenGL()
{
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
}

void DrawWidgetsWithoutOpenGL()
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
}

int InitializeOpengl(const std::shared_ptr<ISettingsManager>&, const std::shared_ptr<ICustomizationManager>&,
                     const std::shared_ptr<ILinksManager>&, QWidget*, int)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") {
        LOG(INFO) << "OpenGL: not checked on the " << platform.toStdString() << " platform, raster path";
        return OPENGL_RASTER_FALLBACK;
    }
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) {
        LOG(WARNING) << "OpenGL: no usable context, raster path";
        return OPENGL_RASTER_FALLBACK;
    }
    context.doneCurrent();
    LOG(INFO) << "OpenGL: works, no switch needed";
    return OPENGL_OK;
}

} // namespace App
} // namespace Brenic
