// Whether a shared library is loaded in this process, without loading it.
#pragma once

#include <dlfcn.h>

namespace Brenic {
namespace Test {

inline bool Mapped(const char* soname)
{
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace Test
} // namespace Brenic
