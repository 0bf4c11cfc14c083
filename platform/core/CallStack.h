// Call-stack texts for exceptions and logs, and AddStack, which appends the current stack to a
// standard exception's message.
#pragma once

#include <boost/exception/error_info.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Brenic {
namespace Core {

// The current call stack as text, one frame per line, innermost first, followed by the
// descriptors of the StackDebugInfo scopes open on this thread.
std::string GetCallStack();

using TagCallStack = boost::error_info<struct TagCallStackTag, std::string>;

// Names a scope (for example main) in the call-stack texts of this thread while it lives.
class StackDebugInfo {
public:
    class Descr {
    public:
        Descr(const char* file, const char* name);
        ~Descr();
        Descr(const Descr&) = delete;
        Descr& operator=(const Descr&) = delete;
    };
    static std::string OpenScopes();
};

} // namespace Core

// An exception of the same type whose message is the cause, a line feed and the current stack.
template <class E>
const E AddStack(const E& e)
{
    static_assert(std::is_base_of<std::logic_error, E>::value || std::is_base_of<std::runtime_error, E>::value,
                  "AddStack takes exceptions derived from std::logic_error or std::runtime_error");
    return E(std::string(e.what()) + "\n" + Core::GetCallStack());
}

} // namespace Brenic
