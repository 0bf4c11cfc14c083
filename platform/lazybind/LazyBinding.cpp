#include "lazybind/LazyBinding.h"

#include <glog/logging.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <vector>

using namespace Brenic::LazyBinding;

// The stubs' slots (one per function, empty until bound), in the generated assembly.
extern "C" void* rs_lazybind_slots[];

namespace {

enum class State { NotTried, Loaded, Failed };

struct Library {
    const char* soname = nullptr;
    State state = State::NotTried;
    void* handle = nullptr;
};

// Built on first use, as is the library list, because a stub may be called from another file's
// static initialiser before this file's globals exist.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::vector<Library>& Libraries()
{
    static std::vector<Library> libraries = [] {
        std::vector<Library> made(kLibraryCount);
        for (unsigned i = 0; i < kLibraryCount; ++i)
            made[i].soname = kLibraries[i];
        return made;
    }();
    return libraries;
}

// Atomic because AnyLoaded reads it without taking the lock.
std::atomic<bool> g_anyLoaded{false};

// Stand-ins of the functions that write a text into their caller's buffer, so that a caller that
// prints the buffer prints a message, not what the stack held.
int StrErrorStandIn(int, char* buffer, size_t size)
{
    if (buffer && size > 0)
        std::snprintf(buffer, size, "%s", "the media libraries could not be loaded");
    return -ENOSYS;
}

void LogLineStandIn(void*, int, const char*, void*, char* line, int size, int*)
{
    if (line && size > 0)
        line[0] = '\0';
}

int DescribeStandIn(const void*, char* buffer, size_t size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    return -ENOSYS;
}

void* StandInOf(const Function& function)
{
    if (std::strcmp(function.name, "av_strerror") == 0)
        return reinterpret_cast<void*>(&StrErrorStandIn);
    if (std::strcmp(function.name, "av_log_format_line2") == 0)
        return reinterpret_cast<void*>(&LogLineStandIn);
    if (std::strcmp(function.name, "av_channel_layout_describe") == 0)
        return reinterpret_cast<void*>(&DescribeStandIn);
    return function.standIn;
}

void LogFirstLoad(const Library& library, const Function& function)
{
    LOG(INFO) << "Loaded " << library.soname << " at the first call of " << function.name;
    if (VLOG_IS_ON(1)) {
        void* frames[32];
        const int count = backtrace(frames, 32);
        char** names = backtrace_symbols(frames, count);
        for (int i = 0; names && i < count; ++i)
            VLOG(1) << "  called from " << names[i];
        // backtrace_symbols returns one allocated block that holds the strings too, so a single
        // free releases them all.
        free(names);
    }
}

} // namespace

// Called by a stub whose slot is still empty: binds function `index` and returns where to jump.
extern "C" __attribute__((visibility("hidden"))) void* rs_lazybind_resolve(unsigned index)
{
    std::lock_guard<std::mutex> hold(Lock());
    // Two threads can find the same slot empty; the one that waited for the lock finds it filled
    // here and skips the second lookup.
    void* bound = __atomic_load_n(&rs_lazybind_slots[index], __ATOMIC_ACQUIRE);
    if (bound)
        return bound;
    const Function& function = kFunctions[index];
    Library& library = Libraries()[function.library];
    if (library.state == State::NotTried) {
        library.handle = dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
        if (library.handle) {
            library.state = State::Loaded;
            g_anyLoaded = true;
            LogFirstLoad(library, function);
        } else {
            library.state = State::Failed;
            // Reading dlerror clears it, so the result is kept before it is tested and printed.
            const char* why = dlerror();
            LOG(ERROR) << "Cannot load the library " << library.soname << " (" << (why ? why : "unknown error")
                       << "): its functions fail from now on (first wanted: " << function.name << ")";
        }
    }
    if (library.state == State::Loaded) {
        bound = dlsym(library.handle, function.name);
        if (!bound)
            LOG(ERROR) << "The library " << library.soname << " has no function " << function.name
                       << ": its calls fail from now on";
    }
    if (!bound)
        bound = StandInOf(function);
    __atomic_store_n(&rs_lazybind_slots[index], bound, __ATOMIC_RELEASE);
    return bound;
}

namespace Brenic::LazyBinding {

bool Loaded(const std::string& soname)
{
    std::lock_guard<std::mutex> hold(Lock());
    for (const Library& library : Libraries()) {
        // Compares with the name currently set, so after LoadLibraryAs the former name is no
        // longer found and gives false, as an unknown name does.
        if (soname == library.soname)
            return library.state == State::Loaded;
    }
    return false;
}

bool AnyLoaded()
{
    return g_anyLoaded;
}

void ForTesting::LoadLibraryAs(unsigned index, const char* soname)
{
    std::lock_guard<std::mutex> hold(Lock());
    if (index < Libraries().size() && Libraries()[index].state == State::NotTried)
        Libraries()[index].soname = soname;
}

} // namespace Brenic::LazyBinding
