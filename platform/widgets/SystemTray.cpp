/*
 * A function kept in one static decides the answer; while it is empty, every call asks
 * QSystemTrayIcon afresh, so no answer is cached.
 */
#include "widgets/SystemTray.h"

#include <QSystemTrayIcon>

namespace Brenic {
namespace Gui {

namespace {
std::function<bool()>& Availability()
{
    static std::function<bool()> available;
    return available;
}
} // namespace

bool IsSystemTrayAvailable()
{
    return Availability() ? Availability()() : QSystemTrayIcon::isSystemTrayAvailable();
}

void SetSystemTrayAvailability(std::function<bool()> available)
{
    Availability() = std::move(available);
}

} // namespace Gui
} // namespace Brenic
