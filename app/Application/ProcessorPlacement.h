// Where a thread begun beside the GUI thread's start runs.
#pragma once

#include <functional>
#include <thread>

namespace Brenic {
namespace App {

// The kernel may queue a new thread on the processor of the thread that made it and leave it there
// for milliseconds: the two then take turns on that processor, the new one preempting the GUI
// thread, instead of running side by side. Begins a thread that runs `run` once it has been kept
// off the processor the calling thread runs on, where there is another one the calling thread may
// run on (otherwise, with one processor or a placement that cannot be read or set, it runs where
// the kernel puts it). It is placed before it runs: moving a thread that already runs makes the
// caller wait until the thread has been stopped where it runs, which may take milliseconds. Throws
// what std::thread's constructor throws (std::system_error when no thread is to be had).
std::thread BeginOffTheCallersProcessor(std::function<void()> run);

} // namespace App
} // namespace Brenic
