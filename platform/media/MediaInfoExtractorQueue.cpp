/*
 * Pairs an extractor with a replaceable handler that drops waiting analyses; without a handler,
 * RemoveAll does nothing.
 */
#include "media/MediaInfoExtractorQueue.h"

namespace Brenic {
namespace ClientAPI {

SP<MediaInfoExtractorQueue> MediaInfoExtractorQueue::Create(const SP<IMediaInfoExtractor>& extractor)
{
    // A null extractor is replaced by an in-process one.
    return MakeSP<MediaInfoExtractorQueue>(extractor ? extractor : CreateMediaInfoExtractor(EXTRACTOR_IN_PROCESS));
}

void MediaInfoExtractorQueue::RemoveAll()
{
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied under the lock but called after its release, so a handler may itself call
        // SetRemoveAllHandler without deadlock.
        handler = m_removeAll;
    }
    if (handler)
        handler();
}

void MediaInfoExtractorQueue::SetRemoveAllHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_removeAll = std::move(handler);
}

} // namespace ClientAPI
} // namespace Brenic
