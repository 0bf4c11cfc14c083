// Process-wide display switches made before any Qt object exists, and the OpenGL check of start-up.
#pragma once

#include <memory>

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

} // namespace App
} // namespace Brenic
