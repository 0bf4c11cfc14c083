#include "Application/PageMapping.h"

#include "Application/ProcessorPlacement.h"

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <system_error>

namespace Brenic {
namespace App {

namespace {

// Pages mapped by one call. The call holds the address space's lock, which the GUI thread needs to
// map, unmap or grow memory of its own (a large allocation, the heap): at 32 pages a call the GUI
// thread went to sleep on it several times a start, at a few pages it hardly waits.
constexpr std::size_t kPagesPerCall = 4;
constexpr int kRetries = 3;

} // namespace

void MapForWriting(std::uintptr_t begin, std::size_t length, std::size_t page)
{
#ifdef MADV_POPULATE_WRITE
    const std::size_t step = kPagesPerCall * page;
    int retries = 0;
    for (std::size_t done = 0; done < length;) {
        const std::size_t part = std::min(step, length - done);
        if (madvise(reinterpret_cast<void*>(begin + done), part, MADV_POPULATE_WRITE) != 0) {
            // A signal, a resource busy for a moment: tried again, a few times.
            if ((errno == EINTR || errno == EAGAIN) && ++retries <= kRetries)
                continue;
            // A kernel without it (EINVAL), memory freed meanwhile (ENOMEM) or not writable (EFAULT),
            // no memory to be had: the writer maps what it writes.
            return;
        }
        done += part;
        retries = 0;
    }
#else
    (void)begin;
    (void)length;
    (void)page;
#endif
}

void PageMappingThread::Run(std::uintptr_t begin, std::uintptr_t end, std::size_t page,
                            std::function<void()> threadBegins)
{
    if (m_began || end <= begin)
        return;
    try {
        m_thread = BeginOffTheCallersProcessor([begin, end, page, threadBegins = std::move(threadBegins)] {
            if (threadBegins)
                threadBegins();
            MapForWriting(begin, end - begin, page);
        });
    } catch (const std::system_error&) {
        return;
    }
    m_began = true;
    m_begin = reinterpret_cast<const void*>(begin);
    m_length = end - begin;
}

void PageMappingThread::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace App
} // namespace Brenic
