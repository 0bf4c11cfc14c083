#include "Application/HeapPrefault.h"


#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

// The end of the executable's data; the heap's growing area (the program break's) lies above it.
extern char end;

namespace Brenic {
namespace App {

namespace {

// Below the size from which malloc maps an allocation apart (128 KiB, a threshold malloc only ever
// raises), so that each block comes from the heap.
constexpr std::size_t kBlock = 120 * 1024;
constexpr std::size_t kMaxBlocks = 64;
// Above the sizes malloc keeps aside for reuse when freed (its per-thread cache, its fast bins): freed,
// the hold merges with the free room and the heap's top, which a free then gives back as usual.
constexpr std::size_t kHold = 4096;

std::uintptr_t Address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

} // namespace

HeapPrefault::HeapPrefault(std::size_t bytes, std::function<void()> threadBegins)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::size_t count = std::min(kMaxBlocks, (bytes + kBlock - 1) / kBlock);
    if (pageSize <= 0 || count < 2)
        return;
    std::array<void*, kMaxBlocks> blocks{};
    std::size_t highest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        blocks[i] = std::malloc(kBlock);
        if (Address(blocks[i]) > Address(blocks[highest]))
            highest = i;
    }
    // The room is where the heap grows: above the executable's data and below the program break.
    const std::uintptr_t breakAt = Address(sbrk(0));
    bool inHeap = breakAt != Address(reinterpret_cast<void*>(-1));
    std::uintptr_t low = UINTPTR_MAX;
    std::uintptr_t high = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uintptr_t at = Address(blocks[i]);
        inHeap = inHeap && blocks[i] && at >= Address(&end) && at + kBlock <= breakAt;
        low = std::min(low, at);
        high = std::max(high, at + kBlock);
    }
    // The highest block shrinks in place to the hold, which stays above the others as they are freed:
    // without it, freeing them would reach the heap's top, and the room would go back to the system.
    const std::uintptr_t top = Address(blocks[highest]);
    if (inHeap) {
        m_hold = std::realloc(blocks[highest], kHold);
        // Shrunk, or moved with the block freed.
        if (m_hold)
            blocks[highest] = nullptr;
    }
    for (void* block : blocks)
        std::free(block);
    // A hold that moved keeps nothing in the heap.
    if (!inHeap || Address(m_hold) != top)
        return;
    const std::size_t page = static_cast<std::size_t>(pageSize);
    const std::uintptr_t begin = (low + page - 1) & ~(page - 1);
    const std::uintptr_t finish = std::min(Address(m_hold), Address(sbrk(0))) & ~(page - 1);
    if (finish <= begin)
        return;
    // Without a thread to be had the room is free memory, mapped as it is written.
    m_mapping.Run(begin, finish, page, std::move(threadBegins));
}

HeapPrefault::~HeapPrefault()
{
    Wait();
    Release();
}

void HeapPrefault::Release()
{
    std::free(m_hold);
    m_hold = nullptr;
}

} // namespace App
} // namespace Brenic
