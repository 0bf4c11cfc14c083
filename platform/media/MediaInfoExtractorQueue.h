// The extraction queue handed to the engine: the extractor the item model analyses with, and a
// way to drop the analyses that still wait.
#pragma once

#include "media/IMediaInfoExtractor.h"

#include <functional>
#include <mutex>

namespace Brenic {
namespace ClientAPI {

class MediaInfoExtractorQueue : public IRefCountable {
public:
    static SP<MediaInfoExtractorQueue> Create(const SP<IMediaInfoExtractor>& extractor);

    explicit MediaInfoExtractorQueue(SP<IMediaInfoExtractor> extractor) : m_extractor(std::move(extractor)) {}

    SP<IMediaInfoExtractor> GetExtractor() const { return m_extractor; }
    // Drops the waiting analyses (the ones running finish).
    void RemoveAll();
    // The engine that works the queue says how to drop its waiting analyses.
    void SetRemoveAllHandler(std::function<void()> handler);

private:
    SP<IMediaInfoExtractor> m_extractor;
    std::mutex m_mutex;
    std::function<void()> m_removeAll;
};

} // namespace ClientAPI
} // namespace Brenic
