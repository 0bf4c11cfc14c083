// Process-wide display switches made before any Qt object exists, and the OpenGL check of start-up.
#pragma once

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace Brenic {
namespace App {

class ISettingsManager;
class ICustomizationManager;
class ILinksManager;

enum OpenglStatus {
    OPENGL_OK = 0,              // OpenGL works: no switch needed
    OPENGL_RASTER_FALLBACK = 1, // no usable OpenGL: views draw without it, no switch needed
    OPENGL_SWITCH_REQUIRED = 2, // the other OpenGL implementation must be chosen and the program restarted
};

void HighDpiFix();
void UseDesktopOpenGL();
// The program's windows draw their widgets in software only: no widget of the program draws with
// OpenGL (the preview's OpenGL picture is a window of its own inside a container), so a window need
// not be made OpenGL-capable. Without this, the first window's creation loads the display's GL
// driver (tens of milliseconds under X) before anything is painted.
void DrawWidgetsWithoutOpenGL();

// Checks that an OpenGL context can be made current. This build never asks for a switch: where
// OpenGL does not work the raster path is used.
int InitializeOpengl(const std::shared_ptr<ISettingsManager>& productSettings,
                     const std::shared_ptr<ICustomizationManager>& customization,
                     const std::shared_ptr<ILinksManager>& links, QWidget* activeWindow, int strategy);

// Readies the display's GL driver on the calling thread, a thread other than the GUI thread: where
// the platform draws with OpenGL outside the GUI thread and makes its offscreen surfaces without a
// window (xcb), makes a context current on an offscreen surface and drops both, so that the check
// that follows on the GUI thread finds the driver loaded and started. Elsewhere nothing happens.
void WarmUpOpenglDriver();

// Runs `warmUp` on a thread of its own, then `done` on the thread of `context` (the GUI thread) by a
// queued call, dropped when `context` is gone by then. One at a time: a second call while one runs
// first waits for it. GUI thread.
void BeginOpenglWarmUp(std::function<void()> warmUp, QObject* context, std::function<void()> done);
// Runs `next` on the GUI thread by a queued call once no warm-up runs: right behind what waits
// already when none does, else once it has ended. Dropped when `context` is gone by then. Work that
// is about to use OpenGL and can wait a few turns comes back so instead of blocking. GUI thread.
void AfterOpenglWarmUp(QObject* context, std::function<void()> next);
// Blocks until a warm-up begun has ended (its `done` is then queued, not yet run); returns at once
// when none runs. Whatever uses OpenGL on the GUI thread calls this first, so that it never works
// on the platform's GL state while the warm-up does. GUI thread.
void WaitForOpenglWarmUp();

} // namespace App
} // namespace Brenic
