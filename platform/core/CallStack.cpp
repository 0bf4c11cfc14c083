/*
 * Builds call-stack text from two sources: the frames boost finds and a per-thread list of named
 * scopes. StackDebugInfo::Descr objects push and pop that list, and GetCallStack appends it after
 * the frames.
 */
#include "core/CallStack.h"

#include <boost/stacktrace.hpp>
#include <sstream>
#include <vector>

namespace Brenic {
namespace Core {

namespace {
thread_local std::vector<std::string> t_scopes;
}

std::string GetCallStack()
{
    std::ostringstream out;
    // Skips one frame, this function's own, and keeps at most 64.
    const boost::stacktrace::stacktrace trace(1, 64);
    int index = 0;
    for (const auto& frame : trace) {
        std::string name = frame.name();
        if (name.empty())
            name = "??";
        out << '#' << index++ << ' ' << name << '\n';
    }
    out << StackDebugInfo::OpenScopes();
    return out.str();
}

StackDebugInfo::Descr::Descr(const char* file, const char* name)
{
    t_scopes.push_back(std::string(name) + " (" + file + ")");
}

StackDebugInfo::Descr::~Descr()
{
    // Removes whatever is last, so Descr objects must end in reverse order of creation, on the
    // thread that made them.
    t_scopes.pop_back();
}

std::string StackDebugInfo::OpenScopes()
{
    std::string text;
    for (auto it = t_scopes.rbegin(); it != t_scopes.rend(); ++it)
        text += "in " + *it + "\n";
    return text;
}

} // namespace Core
} // namespace Brenic
