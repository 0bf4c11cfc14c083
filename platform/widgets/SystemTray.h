// Whether the desktop has a system tray. Everything that depends on it asks here, so that tests can
// choose the answer.
#pragma once

#include <functional>

namespace Brenic {
namespace Gui {

// QSystemTrayIcon::isSystemTrayAvailable(), unless a test chose the answer.
bool IsSystemTrayAvailable();
// Replaces the answer with a function; an empty function asks the desktop again.
void SetSystemTrayAvailability(std::function<bool()> available);

} // namespace Gui
} // namespace Brenic
