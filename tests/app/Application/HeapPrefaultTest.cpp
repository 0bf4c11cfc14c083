// The heap's room made ahead of the window's allocations: it is fresh heap that the thread maps whole,
// allocations made afterwards land in it with their bytes kept while the thread maps, it stays in the
// heap until released and is given back then, and nothing runs aside when the room would not lie
// in the heap's growing area.
#include "Application/HeapPrefault.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <future>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace Brenic;

namespace {

constexpr std::size_t kRoom = 2 * 1024 * 1024;

std::size_t Page()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::uintptr_t Address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// How many of the range's pages are in memory.
std::size_t ResidentPages(const void* begin, std::size_t length)
{
    std::vector<unsigned char> states((length + Page() - 1) / Page());
    if (mincore(const_cast<void*>(begin), length, states.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (unsigned char s : states)
        resident += s & 1;
    return resident;
}

// Whether this kernel maps a range for writing on request.
bool KernelMapsAhead()
{
#ifdef MADV_POPULATE_WRITE
    void* probe = mmap(nullptr, Page(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool maps = madvise(probe, Page(), MADV_POPULATE_WRITE) == 0;
    munmap(probe, Page());
    return maps;
#else
    return false;
#endif
}

// Holds the thread at its start until Go().
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::function<void()> Hold()
    {
        return [opened = opened] { opened.wait(); };
    }
    void Go() { open.set_value(); }
};

bool Within(const void* p, std::size_t bytes, const App::HeapPrefault& room)
{
    return Address(p) >= Address(room.Begin()) && Address(p) + bytes <= Address(room.Begin()) + room.Length();
}

} // namespace

TEST(HeapPrefaultTest, TheRoomIsFreshHeapThatTheThreadMapsWhole)
{
    if (!KernelMapsAhead())
        GTEST_SKIP() << "the kernel maps no range ahead";
    Gate gate;
    App::HeapPrefault room(kRoom, gate.Hold());
    ASSERT_TRUE(room.Began());
    // All of it but the blocks' first and last pages, below the program break.
    EXPECT_GE(room.Length(), kRoom - 256 * 1024);
    EXPECT_LE(room.Length(), kRoom);
    EXPECT_EQ(0u, room.Length() % Page());
    EXPECT_LE(Address(room.Begin()) + room.Length(), Address(sbrk(0)));
    // Only the pages that malloc wrote its own marks on are in memory before the thread maps them.
    const std::size_t pages = room.Length() / Page();
    EXPECT_LT(ResidentPages(room.Begin(), room.Length()), pages / 8);
    gate.Go();
    room.Wait();
    EXPECT_EQ(pages, ResidentPages(room.Begin(), room.Length()));
}

TEST(HeapPrefaultTest, AllocationsMadeAfterwardsUseTheRoomAndKeepTheirBytesWhileItIsMapped)
{
    Gate gate;
    App::HeapPrefault room(kRoom, gate.Hold());
    ASSERT_TRUE(room.Began());
    // Above the sizes malloc keeps in its per-thread cache, and a whole room's worth less a little.
    constexpr std::size_t kSize = 1500;
    std::vector<unsigned char*> blocks;
    blocks.reserve(kRoom / kSize);
    std::size_t inRoom = 0;
    for (std::size_t i = 0; i < kRoom * 3 / 4 / kSize; ++i) {
        auto* block = static_cast<unsigned char*>(std::malloc(kSize));
        ASSERT_NE(nullptr, block);
        std::memset(block, static_cast<int>(i % 251) + 1, kSize);
        inRoom += Within(block, kSize, room);
        blocks.push_back(block);
    }
    // Freed memory elsewhere in the heap may take some; the room takes most.
    EXPECT_GT(inRoom, blocks.size() / 2);
    gate.Go();
    // Written while the thread maps.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        std::memset(blocks[i], static_cast<int>(i % 241) + 7, kSize);
    room.Wait();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const int expected = i % 2 == 0 ? static_cast<int>(i % 241) + 7 : static_cast<int>(i % 251) + 1;
        for (std::size_t b = 0; b < kSize; b += 97)
            ASSERT_EQ(expected, blocks[i][b]) << i << " " << b;
        ASSERT_EQ(expected, blocks[i][kSize - 1]) << i;
    }
    for (unsigned char* block : blocks)
        std::free(block);
}

TEST(HeapPrefaultTest, TheRoomStaysInTheHeapUntilReleasedAndIsGivenBackThen)
{
    App::HeapPrefault room(kRoom);
    ASSERT_TRUE(room.Began());
    room.Wait();
    const std::uintptr_t roomEnd = Address(room.Begin()) + room.Length();
    EXPECT_GE(Address(sbrk(0)), roomEnd);
    room.Release();
    // Nothing uses it: the heap ends near its bottom again.
    EXPECT_LT(Address(sbrk(0)), Address(room.Begin()) + room.Length() / 2);
    // Once only.
    room.Release();
}

// Allocations of the room's size that malloc maps apart (its threshold lowered, as a user's
// environment may) are freed at once: nothing runs aside over the addresses they had.
TEST(HeapPrefaultDeathTest, NothingRunsAsideWhenMallocMapsTheRoomApart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            mallopt(M_MMAP_THRESHOLD, 64 * 1024);
            App::HeapPrefault room(kRoom);
            _exit(room.Began() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// A thread other than the first allocates from an arena of its own, outside the heap's growing area.
TEST(HeapPrefaultTest, NothingRunsAsideForAThreadWithAnArenaOfItsOwn)
{
    bool began = true;
    std::thread other([&began] {
        App::HeapPrefault room(kRoom);
        began = room.Began();
    });
    other.join();
    EXPECT_FALSE(began);
}
