/*
 * The new thread starts out blocked on a promise, while its creator removes its own current
 * processor from that thread's affinity mask and then fulfils the promise. `run` therefore begins
 * only after the placement attempt, whether that worked or not.
 */
#include "Application/ProcessorPlacement.h"

#include <future>
#include <pthread.h>
#include <sched.h>

namespace Brenic {
namespace App {

namespace {

void KeepOffTheCallersProcessor(std::thread& thread)
{
    if (!thread.joinable())
        return;
    const int current = sched_getcpu();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (current < 0 || sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || CPU_COUNT(&allowed) < 2 ||
        !CPU_ISSET(current, &allowed))
        return;
    // With processors 0 to 3 allowed and the caller on 2, the thread gets 0, 1 and 3.
    CPU_CLR(current, &allowed);
    // Without it the thread just runs where the kernel puts it.
    pthread_setaffinity_np(thread.native_handle(), sizeof(allowed), &allowed);
}

} // namespace

std::thread BeginOffTheCallersProcessor(std::function<void()> run)
{
    std::promise<void> placed;
    std::thread thread([run = std::move(run), placement = placed.get_future()] {
        placement.wait();
        if (run)
            run();
    });
    KeepOffTheCallersProcessor(thread);
    placed.set_value();
    return thread;
}

} // namespace App
} // namespace Brenic
