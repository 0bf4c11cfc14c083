// A large window's first paint spends much of its time in the kernel, which hands the new backing
// store's memory (an X shared-memory segment, or the image the offscreen platform draws into) to the
// process a page at a time as the paint first writes it. The store is made at the window's size
// before the window is shown, and a thread beside the GUI thread has the kernel map all of it for
// writing while the GUI thread shows the window and lays it out; the paint then finds it mapped.
#pragma once

#include "Application/PageMapping.h"

#include <cstddef>
#include <functional>

class QWidget;

namespace Brenic {
namespace App {

class BackingStorePrefault {
public:
    // Makes `window`'s native window and its backing store at the window's size, as its show and its
    // first paint would, and begins a thread that maps the store's memory for writing; the kernel only
    // maps it, nothing reads or writes the pixels. Nothing is made and nothing runs aside when `window`
    // is not a top-level window, has been given no size yet (its show would choose one), is maximised,
    // full-screen or minimised (the size it is painted at comes later), or its store is no image in
    // this process's memory; nothing runs aside when no thread is to be had. The
    // thread runs off the calling thread's processor where there is another; `threadBegins` runs on
    // it first (the tests hold it there).
    explicit BackingStorePrefault(QWidget& window, std::function<void()> threadBegins = {});
    // Waits for the thread, as Wait() does.
    ~BackingStorePrefault();
    BackingStorePrefault(const BackingStorePrefault&) = delete;
    BackingStorePrefault& operator=(const BackingStorePrefault&) = delete;

    // Returns once the thread has ended. The window may be resized or destroyed before: mapping the
    // range of memory that has been freed or given to something else meanwhile changes no byte in it.
    void Wait() { m_mapping.Wait(); }
    bool Began() const { return m_mapping.Began(); }
    // The whole pages the thread maps: those of the store's image when it began.
    const void* Begin() const { return m_mapping.Begin(); }
    std::size_t Length() const { return m_mapping.Length(); }

private:
    PageMappingThread m_mapping;
};

} // namespace App
} // namespace Brenic
