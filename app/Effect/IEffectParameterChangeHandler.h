// The two ends of an on-video frame edit: the overlay publishes the frame's new geometry of an
// effect to its handlers (the effect controller among them), and the controller hands the active
// effect's settings to the overlay so that the frame follows an edit made on a page.
#pragma once

#include "Application/Constants.h"
#include "core/EventHandlerList.h"
#include "core/Property.h"

namespace Brenic {

class IEffectParameterChangeHandler {
public:
    virtual ~IEffectParameterChangeHandler() = default;
    // settings: a tree named by the effect id (the frame keys for an overlay's edit).
    virtual void OnEffectParameterChanged(GUIEffectId effectId, const Core::Property& settings) = 0;
};

using EffectParameterChangeHandlerList = Core::EventHandlerList<IEffectParameterChangeHandler, Core::SyncExecutePolicy>;

class IEffectParameterChangePublisher {
public:
    virtual ~IEffectParameterChangePublisher() = default;
    // Where handlers register.
    virtual EffectParameterChangeHandlerList& GetEffectChangeHandlerList() = 0;
};

} // namespace Brenic
