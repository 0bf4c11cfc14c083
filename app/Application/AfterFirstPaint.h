// Work that the window does not need to be drawn (loading the media libraries, their codec lists,
// hardware checks) waits until the program's first window has been painted, so that the user sees
// the window as early as the toolkit can show it.
#pragma once

#include <QObject>

#include <functional>

namespace Brenic {
namespace App {

// Runs `task` once, in the GUI thread, after the first paint of any of the application's windows; a
// start that paints no window (the watch folder's mode, in the tray) runs it once the event loop has
// had kWithoutWindowMs to show one. The tasks run in the order they were given, one per turn of the
// event loop, so that the events and timers that come due meanwhile are handled between two of them;
// a task given after the paint runs behind those still waiting, in a later turn. Nothing runs once
// `context` is gone.
void AfterFirstPaint(QObject* context, std::function<void()> task);

// Whether the work that waits for the first paint has begun: a window has been painted, or the wait
// without one is over. Work still waiting its turn may then be done at once by whoever needs it.
bool FirstPaintPast();

constexpr int kWithoutWindowMs = 1000;

} // namespace App
} // namespace Brenic
