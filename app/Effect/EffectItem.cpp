/*
 * Turns an effect id into a new item of the matching class and holds helpers that the item classes
 * share. Items call ThrowNotImplemented from the settings-record overload they do not support, and
 * EffectGeometry gives them a tolerant comparison and a tolerant integer read.
 */
#include "Effect/EffectItem.h"

#include "Effect/EffectController.h"
#include "Effect/EffectItemAdjust.h"
#include "Effect/EffectItemAdjustAudio.h"
#include "Effect/EffectItemCaptions.h"
#include "Effect/EffectItemCrop.h"
#include "Effect/EffectItemRotate.h"
#include "Effect/EffectItemStabilizer.h"
#include "Effect/EffectItemSubtitles.h"
#include "Effect/EffectItemTrim.h"
#include "Effect/EffectItemWatermark.h"
#include "core/CallStack.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Brenic {

IEffectItem::SP IEffectItem::Create(std::string effectId)
{
    // The count of a new item starts at zero, so each branch hands it straight to an SP, which
    // takes the first reference.
    if (effectId == GUI_EFFECT_WATERMARK)
        return SP(new EffectItemWatermark());
    if (effectId == GUI_EFFECT_CAPTIONS)
        return SP(new EffectItemCaptions());
    if (effectId == GUI_EFFECT_ROTATE)
        return SP(new EffectItemRotate(Proc::SettingsEffectTranspose::ROTATION_0));
    if (effectId == GUI_EFFECT_ADJUST_COLORS)
        return SP(new EffectItemAdjust());
    if (effectId == GUI_EFFECT_ADJUST_AUDIO)
        return SP(new EffectItemAdjustAudio());
    if (effectId == GUI_EFFECT_CROP)
        return SP(new EffectItemCrop());
    if (effectId == GUI_EFFECT_STABILIZER)
        return SP(new EffectItemStabilizer());
    if (effectId == GUI_EFFECT_TRIM)
        return SP(new EffectItemTrim());
    if (effectId == GUI_EFFECT_SUBTITLES)
        return SP(new EffectItemSubtitles());
    return SP(new EffectItemNone());
}

void IEffectItem::ThrowNotImplemented()
{
    throw AddStack(std::logic_error("not implemented"));
}

namespace EffectGeometry {

bool FuzzyEqual(double p, double q)
{
    // The tolerance is relative: 0.5 and 0.5 + 1e-13 give 0.1 <= 0.5 and match, while a difference
    // of 1e-7 gives 100000 and does not. A NaN on either side compares false.
    return std::abs(p - q) * 1e12 <= std::min(std::abs(p), std::abs(q));
}

long long ReadInteger(const Core::Property& child)
{
    // The cast drops the fraction, so 99.9 reads as 99.
    if (child.IsDouble())
        return (long long)child.GetDouble();
    return child.GetInt64();
}

} // namespace EffectGeometry

} // namespace Brenic
