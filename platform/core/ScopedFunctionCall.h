// An enter/exit pair: the exit action runs at destruction, and only when the enter action ran
// to its end (a pair whose enter threw runs no exit).
#pragma once

#include <functional>

namespace Brenic {
namespace Core {

class ScopedFunctionCall {
public:
    ScopedFunctionCall(std::function<void()> enter, std::function<void()> exit, bool enterNow)
        : m_enter(std::move(enter)), m_exit(std::move(exit))
    {
        if (enterNow)
            ScopeEnter();
    }
    ~ScopedFunctionCall()
    {
        if (m_entered && m_exit)
            m_exit();
    }
    ScopedFunctionCall(const ScopedFunctionCall&) = delete;
    ScopedFunctionCall& operator=(const ScopedFunctionCall&) = delete;

    void ScopeEnter()
    {
        if (m_entered)
            return;
        if (m_enter)
            m_enter();
        m_entered = true;
    }
    bool IsEntered() const { return m_entered; }

private:
    std::function<void()> m_enter;
    std::function<void()> m_exit;
    bool m_entered = false;
};

// Autorelease pools exist on macOS only; here the pool does nothing.
class AutoreleasePool {
public:
    AutoreleasePool() = default;
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
};

} // namespace Core
} // namespace Brenic
