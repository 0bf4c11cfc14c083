/*
 * Reduces a list of kept source intervals to sorted, disjoint ones and converts source times to
 * output times with them. The constructor does the reduction and adds up where each interval
 * starts in the output; the const queries rely on that order to stop early.
 */
#include "media/CompositionCutList.h"

#include <algorithm>

namespace Brenic {
namespace Media {

CompositionCutList::CompositionCutList(std::vector<KeptInterval> kept)
{
    kept.erase(std::remove_if(kept.begin(), kept.end(), [](const KeptInterval& k) { return k.end <= k.start; }),
               kept.end());
    std::sort(kept.begin(), kept.end(), [](const KeptInterval& a, const KeptInterval& b) { return a.start < b.start; });
    for (const KeptInterval& k : kept) {
        // Touching intervals merge too: [0, 10) and [10, 20) become [0, 20). The larger end wins,
        // since an interval can lie wholly inside the one before it.
        if (!m_kept.empty() && k.start <= m_kept.back().end)
            m_kept.back().end = std::max(m_kept.back().end, k.end);
        else
            m_kept.push_back(k);
    }
    int64_t offset = 0;
    for (const KeptInterval& k : m_kept) {
        m_offsets.push_back(offset);
        offset += k.end - k.start;
    }
}

int64_t CompositionCutList::OutputDuration(int64_t sourceDuration) const
{
    if (m_kept.empty())
        return sourceDuration;
    int64_t total = 0;
    for (const KeptInterval& k : m_kept) {
        const int64_t end = sourceDuration > 0 ? std::min(k.end, sourceDuration) : k.end;
        if (end > k.start)
            total += end - k.start;
    }
    return total;
}

bool CompositionCutList::Map(int64_t start, int64_t end, int64_t& keptStart, int64_t& keptEnd,
                             int64_t& outputStart) const
{
    // An empty range counts as one microsecond, so a time without a duration can still be mapped.
    if (end <= start)
        end = start + 1;
    if (m_kept.empty()) {
        keptStart = start;
        keptEnd = end;
        outputStart = start;
        return true;
    }
    for (size_t i = 0; i < m_kept.size(); ++i) {
        const KeptInterval& k = m_kept[i];
        // The later intervals start further on still, so none of them can match.
        if (end <= k.start)
            return false;
        if (start >= k.end)
            continue;
        keptStart = std::max(start, k.start);
        keptEnd = std::min(end, k.end);
        // With [5, 10) and [20, 30) kept the offsets are 0 and 5, so 22 comes out at 5 + 2 = 7.
        outputStart = m_offsets[i] + (keptStart - k.start);
        return true;
    }
    return false;
}

int64_t CompositionCutList::OutputTime(int64_t time) const
{
    if (m_kept.empty())
        return time;
    int64_t output = 0;
    for (const KeptInterval& k : m_kept) {
        if (time <= k.start)
            break;
        output += std::min(time, k.end) - k.start;
    }
    return output;
}

bool CompositionCutList::IsPastEnd(int64_t time) const
{
    return !m_kept.empty() && time >= m_kept.back().end;
}

} // namespace Media
} // namespace Brenic
