// Watches the item model for removed items so that a job converting a removed item is stopped.
#pragma once

#include "engine/ITranscoderModelEvent.h"

#include <functional>

namespace Brenic {

class TranscoderRunWatcher : public ITranscoderModelEvent {
public:
    explicit TranscoderRunWatcher(std::function<void(const std::string&)> onRemoved) : m_onRemoved(std::move(onRemoved)) {}
    void OnItemRemoved(const std::string& uid) override { m_onRemoved(uid); }

private:
    std::function<void(const std::string&)> m_onRemoved;
};

} // namespace Brenic
