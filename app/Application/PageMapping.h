// Memory mapped for writing ahead of its first use, by a thread beside the one that will write it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace Brenic {
namespace App {

// Has the kernel map the whole pages of [begin, begin + length) for writing, a few pages at a time;
// nothing reads or writes the bytes, so the range may be in use by any thread meanwhile, or freed and
// given to something else. Stops at the first range it cannot map (a kernel without the call, memory
// given back or not writable, no memory to be had): whoever writes those pages then maps them.
void MapForWriting(std::uintptr_t begin, std::size_t length, std::size_t page);

// The thread that runs MapForWriting over one range, off the calling thread's processor where there
// is another. Its owner's destructor or Wait() joins it.
class PageMappingThread {
public:
    PageMappingThread() = default;
    ~PageMappingThread() { Wait(); }
    PageMappingThread(const PageMappingThread&) = delete;
    PageMappingThread& operator=(const PageMappingThread&) = delete;

    // Begins mapping the whole pages of [begin, end); `threadBegins` runs on the thread first (the
    // tests hold it there). Once only. Nothing runs aside when no thread is to be had: whoever
    // writes the pages then maps them.
    void Run(std::uintptr_t begin, std::uintptr_t end, std::size_t page, std::function<void()> threadBegins);
    // Returns once the thread has ended.
    void Wait();

    bool Began() const { return m_began; }
    // The pages the thread maps.
    const void* Begin() const { return m_begin; }
    std::size_t Length() const { return m_length; }

private:
    const void* m_begin = nullptr;
    std::size_t m_length = 0;
    std::thread m_thread;
    bool m_began = false;
};

} // namespace App
} // namespace Brenic
