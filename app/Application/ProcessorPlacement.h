// Where a thread begun beside the GUI thread's start runs.
#pragma once

#include <thread>

namespace Brenic {
namespace App {

// The kernel may queue a new thread on the processor of the thread that made it and leave it there
// for milliseconds: the two then take turns on that processor, the new one preempting the GUI
// thread, instead of running side by side. `thread` is kept off the processor the calling thread
// runs on, where there is another one the calling thread may run on; otherwise (one processor, or
// the placement cannot be read or set) it runs where the kernel puts it.
void KeepOffTheCallersProcessor(std::thread& thread);

} // namespace App
} // namespace Brenic
