// The processors a test's thread may run on, and holding it to some of them for a while.
#pragma once

#include <sched.h>

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace TestSupport {

// The first `count` processors the calling thread may run on (fewer where there are fewer).
inline std::vector<int> UsableProcessors(std::size_t count)
{
    std::vector<int> usable;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return usable;
    for (int cpu = 0; cpu < CPU_SETSIZE && usable.size() < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            usable.push_back(cpu);
    return usable;
}

// Holds the calling thread to the given processors while it lives, and gives the thread back the
// processors it had when it goes, also when a check ends the test early.
class HeldToProcessors {
public:
    explicit HeldToProcessors(const std::vector<int>& processors)
    {
        m_saved = sched_getaffinity(0, sizeof(m_original), &m_original) == 0;
        CPU_ZERO(&m_held);
        for (const int cpu : processors)
            CPU_SET(cpu, &m_held);
        m_holding = m_saved && sched_setaffinity(0, sizeof(m_held), &m_held) == 0;
    }
    ~HeldToProcessors()
    {
        if (m_saved)
            sched_setaffinity(0, sizeof(m_original), &m_original);
    }
    HeldToProcessors(const HeldToProcessors&) = delete;
    HeldToProcessors& operator=(const HeldToProcessors&) = delete;

    bool Holding() const { return m_holding; }
    const cpu_set_t& Held() const { return m_held; }

private:
    cpu_set_t m_original;
    cpu_set_t m_held;
    bool m_saved = false;
    bool m_holding = false;
};

} // namespace TestSupport
