// Shared libraries loaded on the first call of one of their functions instead of at program start.
//
// An executable linked with lazy binding (see cmake/LazyLink.cmake) does not name the libraries as
// its dependencies: every function of theirs that the program's libraries call is a small stub,
// generated at build time, that on its first call loads the function's library by its SONAME, looks
// the function up and jumps to it; later calls jump straight through. If the library cannot be loaded
// (or lacks the function), one error line says which and why, and the function's stand-in answers
// every call from then on with a failure its callers already handle (see Failure below), so nothing
// jumps into a missing library.
#pragma once

#include <cerrno>
#include <limits>
#include <string>
#include <type_traits>

namespace Brenic::LazyBinding {

// One function the stubs bind: its name, the index of its library in kLibraries, and its stand-in.
struct Function {
    const char* name;
    int library;
    void* standIn;
};

// What a function returns when its library cannot be loaded: a null pointer (an empty text for
// functions that return a read-only text), a negative error number (-ENOSYS, as the libraries' own
// errors are negative error numbers) for signed integers, -1 for enumerations (the libraries' "none"
// values), zero for unsigned numbers and an empty value for structures.
template <typename R>
R Failure()
{
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, const char*>) {
        return "";
    } else if constexpr (std::is_pointer_v<R>) {
        return nullptr;
    } else if constexpr (std::is_enum_v<R>) {
        return static_cast<R>(-1);
    } else if constexpr (std::is_integral_v<R> && std::is_signed_v<R>) {
        return static_cast<R>(-ENOSYS);
    } else if constexpr (std::is_floating_point_v<R>) {
        return std::numeric_limits<R>::quiet_NaN();
    } else {
        return R{};
    }
}

// The stand-in of a function of type F: takes its arguments, returns Failure.
template <typename F>
struct StandIn;
template <typename R, typename... A>
struct StandIn<R(A...)> {
    static R Call(A...) { return Failure<R>(); }
    static void* Address() { return reinterpret_cast<void*>(&Call); }
};
template <typename R, typename... A>
struct StandIn<R(A..., ...)> {
    static R Call(A..., ...) { return Failure<R>(); }
    static void* Address() { return reinterpret_cast<void*>(&Call); }
};

// Made by the build for the executable (the generated table).
extern const char* const kLibraries[];
extern const unsigned kLibraryCount;
extern const Function kFunctions[];
extern const unsigned kFunctionCount;

// Whether the library with this SONAME has been loaded by a stub of this process.
bool Loaded(const std::string& soname);
// Whether any of the libraries has been loaded by a stub of this process.
bool AnyLoaded();

namespace ForTesting {
// Loads the library at `index` under another name from now on (a name that does not exist shows what
// a missing library does). Only before the library's first function is called.
void LoadLibraryAs(unsigned index, const char* soname);
} // namespace ForTesting

} // namespace Brenic::LazyBinding
