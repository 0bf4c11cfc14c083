// A stream with several numbered inputs that passes the selected one on: the preview puts one in
// front of the player's picture and one in front of its sound, input 0 the source as it is, input
// 1 the converted result, and the view mode selects between them. Disabled (the stream is not
// shown in the view), it hands out no pictures, hands out sound silenced, and keeps its inputs in
// step. The engine reads it on its thread while the GUI thread selects or disables it: every
// operation takes its recursive lock.
#pragma once

#include "core/CallStack.h"
#include "player/PlaybackStream.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Brenic {
namespace Player {

template <class StreamType>
class FilterSelectorBase : public StreamType {
public:
    using Index = unsigned int;
    static constexpr Index kNoIndex = ~Index(0);

    // Adds or replaces the input at that index; the first one added becomes the selected one.
    void AddInputStream(Index index, std::shared_ptr<StreamType> stream)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!stream)
            throw AddStack(std::invalid_argument("Invalid input stream"));
        m_inputs[index] = std::move(stream);
        if (m_selected == kNoIndex)
            m_selected = index;
        CheckInvariant();
    }
    // Selects an existing input and enables the selector.
    void SelectStream(Index index)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_inputs.count(index))
            throw AddStack(std::invalid_argument("Invalid stream index"));
        m_selected = index;
        m_disabled = false;
        CheckInvariant();
    }
    std::shared_ptr<StreamType> GetStream(Index index) const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_inputs.find(index);
        if (it == m_inputs.end())
            throw AddStack(std::invalid_argument("Invalid stream index"));
        return it->second;
    }
    Index SelectedIndex() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_selected;
    }
    // The disabled flag; the controller reads and sets it under Lock().
    bool IsDisabled() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_disabled;
    }
    void SetDisabled(bool disabled)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_disabled = disabled;
    }
    std::recursive_mutex& Lock() const { return m_mutex; }
    // Non-empty frames handed out while enabled.
    uint64_t DeliveredFrames() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_delivered;
    }

    int64_t GetDuration() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        CheckInvariant();
        return Current().GetDuration();
    }
    int64_t GetPosition() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        CheckInvariant();
        return Current().GetPosition();
    }
    void RequestSeek(int64_t time) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        CheckInvariant();
        if (!m_disabled) {
            m_inputs.at(m_selected)->RequestSeek(time);
            return;
        }
        for (auto& input : m_inputs)
            input.second->RequestSeek(time);
    }
    void DoSeek() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        CheckInvariant();
        if (!m_disabled) {
            m_inputs.at(m_selected)->DoSeek();
            return;
        }
        for (auto& input : m_inputs)
            input.second->DoSeek();
    }
    bool GetSeekResult() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        CheckInvariant();
        if (!m_disabled)
            return m_inputs.at(m_selected)->GetSeekResult();
        for (const auto& input : m_inputs) {
            if (!input.second->GetSeekResult())
                return false;
        }
        return true;
    }
    void Terminate() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (auto& input : m_inputs)
            input.second->Terminate();
    }
    bool IsTerminated() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        bool any = false;
        for (const auto& input : m_inputs)
            any = input.second->IsTerminated() || any;  // every input is asked
        return any;
    }

protected:
    void CheckInvariant() const
    {
        if (m_inputs.empty())
            throw AddStack(std::logic_error("No input streams"));
        if (!m_disabled && m_selected == kNoIndex)
            throw AddStack(std::logic_error("No stream has been selected"));
    }
    // The selected input, or while disabled the one with the lowest index.
    StreamType& Current() const
    {
        if (m_disabled)
            return *m_inputs.begin()->second;
        return *m_inputs.at(m_selected);
    }

    mutable std::recursive_mutex m_mutex;
    bool m_disabled = false;
    Index m_selected = kNoIndex;
    std::map<Index, std::shared_ptr<StreamType>> m_inputs;
    uint64_t m_delivered = 0;
};

template <class StreamType>
class FilterSelector;

template <>
class FilterSelector<IStreamVideo> : public FilterSelectorBase<IStreamVideo> {
public:
    // Disabled: no picture, and the input is not read.
    Media::FramePtr Read() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        CheckInvariant();
        if (m_disabled)
            return nullptr;
        Media::FramePtr frame = m_inputs.at(m_selected)->Read();
        if (frame)
            ++m_delivered;
        return frame;
    }
    Media::FramePtr Reprocess() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        CheckInvariant();
        return m_disabled ? nullptr : m_inputs.at(m_selected)->Reprocess();
    }
    double GetDisplayAspect() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        CheckInvariant();
        return Current().GetDisplayAspect();
    }
};

template <>
class FilterSelector<IStreamAudio> : public FilterSelectorBase<IStreamAudio> {
public:
    // Disabled: the selected input is still read, so that the clock runs, but silenced.
    Media::FramePtr Read() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        CheckInvariant();
        Media::FramePtr frame = m_inputs.at(m_selected == kNoIndex ? m_inputs.begin()->first : m_selected)->Read();
        if (frame && m_disabled)
            Silence(frame.get());
        else if (frame)
            ++m_delivered;
        return frame;
    }
};

using VideoSelector = FilterSelector<IStreamVideo>;
using AudioSelector = FilterSelector<IStreamAudio>;

} // namespace Player
} // namespace Brenic
