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

// Checks that an OpenGL context can be made current. This build never asks for a switch: where
// OpenGL does not work the raster path is used.
int InitializeOpengl(const std::shared_ptr<ISettingsManager>& productSettings,
                     const std::shared_ptr<ICustomizationManager>& customization,
                     const std::shared_ptr<ILinksManager>& links, QWidget* activeWindow, int strategy);

} // namespace App
} // namespace Brenic
