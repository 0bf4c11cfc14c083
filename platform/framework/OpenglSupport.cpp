#include "framework/OpenglSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <glog/logging.h>

#include <mutex>
#include <thread>
#include <vector>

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

void WarmUpOpenglDriver()
{
    // Only xcb is known to make an offscreen surface without a window (a pbuffer), which a thread
    // other than the GUI thread may do; elsewhere the check loads the driver itself, as it did.
    if (QGuiApplication::platformName() != "xcb")
        return;
    // Asking the platform loads its GL integration and makes a first context: the bulk of the work.
    if (!QOpenGLContext::supportsThreadedOpenGL())
        return;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (surface.isValid() && context.create() && context.makeCurrent(&surface))
        context.doneCurrent();
}

namespace {

std::mutex g_warmUpMutex;
std::thread g_warmUpThread;
// Under the mutex: whether the thread's warm-up has not yet ended, and what waits for its end.
bool g_warmUpRunning = false;
std::vector<std::function<void()>> g_afterWarmUp;

// Queues `call` to the GUI thread; the application object outlives the warm-up's thread.
void PostToGuiThread(std::function<void()> call)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

// The guard is made and read on the GUI thread only.
std::function<void()> Guarded(QObject* context, std::function<void()> call)
{
    return [guard = QPointer<QObject>(context), call = std::move(call)] {
        if (guard && call)
            call();
    };
}

} // namespace

void AfterOpenglWarmUp(QObject* context, std::function<void()> next)
{
    std::function<void()> call = Guarded(context, std::move(next));
    std::lock_guard<std::mutex> lock(g_warmUpMutex);
    if (g_warmUpRunning)
        g_afterWarmUp.push_back(std::move(call));
    else
        PostToGuiThread(std::move(call));
}

void WaitForOpenglWarmUp()
{
    // Joined outside the lock, which the thread takes as it ends.
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(g_warmUpMutex);
        thread = std::move(g_warmUpThread);
    }
    if (thread.joinable())
        thread.join();
}

void BeginOpenglWarmUp(std::function<void()> warmUp, QObject* context, std::function<void()> done)
{
    WaitForOpenglWarmUp();
    std::lock_guard<std::mutex> lock(g_warmUpMutex);
    g_warmUpRunning = true;
    g_afterWarmUp.clear();
    g_afterWarmUp.push_back(Guarded(context, std::move(done)));
    g_warmUpThread = std::thread([warmUp = std::move(warmUp)] {
        if (warmUp)
            warmUp();
        std::lock_guard<std::mutex> lock(g_warmUpMutex);
        g_warmUpRunning = false;
        for (auto& call : g_afterWarmUp)
            PostToGuiThread(std::move(call));
        g_afterWarmUp.clear();
    });
}

} // namespace App
} // namespace Brenic
