#include "Effect/EffectController.h"

#include "Effect/EffectItemRotate.h"
#include "Effect/EffectsFromItem.h"
#include "Player/TrimController.h"
#include "engine/TranscoderModel.h"
#include "media/StreamInfoVideo.h"

#include <glog/logging.h>

namespace Brenic {

EffectController::EffectController(TranscoderModel* model) : m_model(model)
{
    if (m_model)
        m_trim = std::make_shared<TrimController>(*m_model);
}

EffectController::~EffectController() = default;

bool EffectController::FlushEffects()
{
    return true;
}

void EffectController::OnPresetChange()
{
    ++m_presetChanges;
}

IEffectItem::SP EffectController::GetEffectFromItem(const std::string& itemUid, const std::string& effectId) const
{
    if (itemUid.empty() || !m_model)
        return IEffectItem::SP(new EffectItemNone());
    return EffectFromItem(m_model->GetItem(itemUid), effectId,
                          m_trim ? m_trim->GetCutSettings() : Proc::SettingsFilterCutController());
}

int EffectController::QuarterTurns(int degrees)
{
    const int normal = ((degrees % 360) + 360) % 360;
    return ((normal + 45) / 90) % 4;
}

void EffectController::OnItemHasInitialEffects(const std::string& uid)
{
    // The model calls from its own thread; the item is written on this object's thread, where
    // every other edit of effects happens.
    QMetaObject::invokeMethod(this, [this, uid] { ApplyInitialRotation(uid); }, Qt::QueuedConnection);
}

void EffectController::ApplyInitialRotation(const std::string& uid)
{
    if (!m_model)
        return;
    const TranscoderDataItemInfo item = m_model->GetItem(uid);
    if (item.GetUid().empty() || item.IsAutoConvertation())
        return;
    const auto video = item.GetEnabledVideoStreams();
    const auto* stream = video.empty() ? nullptr : dynamic_cast<const ClientAPI::StreamInfoVideo*>(video.front().get());
    const int turns = stream ? QuarterTurns(stream->GetRotation()) : 0;
    if (turns == 0)
        return;
    // The rotation is absolute: a second report of the same item writes the same entry again.
    IEffectItem::SP rotate(new EffectItemRotate(turns));
    EffectList list = item.GetVideoEffectList();
    InsertRotationSettings(list, rotate, true);
    m_model->RemoveAllVideoEffectsFromItem(uid);
    for (const Core::Property& effect : list)
        m_model->AddVideoEffectForItem(uid, effect);
    LOG(INFO) << "The picture of " << item.GetSourcePath().utf8string() << " is turned by " << turns * 90
              << " degrees, as its source declares";
}

} // namespace Brenic
