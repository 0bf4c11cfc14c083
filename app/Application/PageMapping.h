// Memory mapped for writing ahead of its first use, by a thread beside the one that will write it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Brenic {
namespace App {

// Has the kernel map the whole pages of [begin, begin + length) for writing, a few pages at a time;
// nothing reads or writes the bytes, so the range may be in use by any thread meanwhile, or freed and
// given to something else. Stops at the first range it cannot map (a kernel without the call, memory
// given back or not writable, no memory to be had): whoever writes those pages then maps them.
void MapForWriting(std::uintptr_t begin, std::size_t length, std::size_t page);

} // namespace App
} // namespace Brenic
