/*
 * Relays model events to another handler of the same interface by packing each call into a closure
 * and giving it to the one forwarder they all share. That sharing is what lets an item's addition,
 * changes and removal reach the target in the order they were raised. One event, about initial
 * effects, ends here with an empty body.
 */
#include "EngineBridge/TranscoderModelEventGUIAdapter.h"

using namespace Brenic;

TranscoderModelEventGUIAdapter::TranscoderModelEventGUIAdapter(ITranscoderModelEvent& target) : m_target(target) {}

TranscoderModelEventGUIAdapter::~TranscoderModelEventGUIAdapter() = default;

void TranscoderModelEventGUIAdapter::OnModelStatusChanged(unsigned status)
{
    // The capture binds a reference to the target object itself, not to the adapter's member, so
    // running the closure needs the target alive but reads nothing from the adapter.
    m_forwarder.Forward([&t = m_target, status] { t.OnModelStatusChanged(status); });
}

void TranscoderModelEventGUIAdapter::OnItemAdded(const std::string& uid)
{
    // The uid is captured by value because the caller's string may be gone when the closure runs.
    m_forwarder.Forward([&t = m_target, uid] { t.OnItemAdded(uid); });
}

void TranscoderModelEventGUIAdapter::OnItemListAdded(const std::vector<std::string>& uids)
{
    // The whole list travels as one event and is not split into single additions.
    m_forwarder.Forward([&t = m_target, uids] { t.OnItemListAdded(uids); });
}

void TranscoderModelEventGUIAdapter::OnItemChanged(const std::string& uid)
{
    m_forwarder.Forward([&t = m_target, uid] { t.OnItemChanged(uid); });
}

void TranscoderModelEventGUIAdapter::OnItemRemoved(const std::string& uid)
{
    m_forwarder.Forward([&t = m_target, uid] { t.OnItemRemoved(uid); });
}

void TranscoderModelEventGUIAdapter::OnItemPresetChanged(const std::string& uid)
{
    m_forwarder.Forward([&t = m_target, uid] { t.OnItemPresetChanged(uid); });
}

void TranscoderModelEventGUIAdapter::OnItemProgressChanged(const std::string& uid, const Progress& progress)
{
    // Each report is queued on its own; nothing here merges progress reports that pile up.
    m_forwarder.Forward([&t = m_target, uid, progress] { t.OnItemProgressChanged(uid, progress); });
}

void TranscoderModelEventGUIAdapter::OnTotalProgressChanged(const Progress& progress)
{
    m_forwarder.Forward([&t = m_target, progress] { t.OnTotalProgressChanged(progress); });
}

void TranscoderModelEventGUIAdapter::OnTranscodingTaskComplete(const std::string& uid)
{
    m_forwarder.Forward([&t = m_target, uid] { t.OnTranscodingTaskComplete(uid); });
}

void TranscoderModelEventGUIAdapter::OnTranscodingTaskAborted(const std::string& uid)
{
    m_forwarder.Forward([&t = m_target, uid] { t.OnTranscodingTaskAborted(uid); });
}

void TranscoderModelEventGUIAdapter::OnTranscodingTaskCompositionCreated(const std::string& uid,
                                                                         const std::vector<std::string>& encoders)
{
    m_forwarder.Forward([&t = m_target, uid, encoders] { t.OnTranscodingTaskCompositionCreated(uid, encoders); });
}

void TranscoderModelEventGUIAdapter::OnItemHasInitialEffects(const std::string&) {}

void TranscoderModelEventGUIAdapter::OnAllTranscodingCompleted(bool isSuccess, const PathList& outputs)
{
    m_forwarder.Forward([&t = m_target, isSuccess, outputs] { t.OnAllTranscodingCompleted(isSuccess, outputs); });
}

void TranscoderModelEventGUIAdapter::OnAllTranscodingAborted(const PathList& outputs)
{
    m_forwarder.Forward([&t = m_target, outputs] { t.OnAllTranscodingAborted(outputs); });
}
