// The start's many small allocations walk the heap upwards, and the kernel hands each page the heap
// grows into to the process at its first write: on the way to the first paint the GUI thread takes
// hundreds of such faults, most of them in malloc as it moves the heap's top over a new page. Here
// the heap is grown at once by the room the window's making is known to fill, through allocations
// of the program's own kind, which are freed again at once; one small allocation above them keeps the
// room in the heap as free memory, and a thread beside the GUI thread has the kernel map its pages
// for writing. The window's allocations then find their pages mapped.
//
// No setting of malloc changes: the room is memory that was allocated and freed, used as any freed
// memory is. Once the small allocation above it goes (Release), what the start left of it unused is
// given back to the system as at any other free.
#pragma once

#include "Application/PageMapping.h"

#include <cstddef>
#include <functional>

namespace Brenic {
namespace App {

class HeapPrefault {
public:
    // Grows the heap by about `bytes` and begins the thread that maps that room; `threadBegins` runs
    // on the thread first (the tests hold it there). The thread runs off the calling thread's
    // processor where there is another. Nothing runs aside, and whatever was allocated is simply free
    // memory again, when the room does not lie in the heap's growing area (a thread with an arena of
    // its own, allocations that malloc maps apart) or no thread is to be had.
    explicit HeapPrefault(std::size_t bytes, std::function<void()> threadBegins = {});
    // Waits for the thread and releases the room, as Wait() and Release() do.
    ~HeapPrefault();
    HeapPrefault(const HeapPrefault&) = delete;
    HeapPrefault& operator=(const HeapPrefault&) = delete;

    // Returns once the thread has ended. The room may be in use by anything meanwhile: mapping a page
    // changes no byte in it.
    void Wait() { m_mapping.Wait(); }
    // Frees the small allocation that keeps the room in the heap. Once; later calls do nothing.
    void Release();

    bool Began() const { return m_mapping.Began(); }
    // The whole pages the thread maps.
    const void* Begin() const { return m_mapping.Begin(); }
    std::size_t Length() const { return m_mapping.Length(); }

private:
    void* m_hold = nullptr;
    PageMappingThread m_mapping;
};

} // namespace App
} // namespace Brenic
