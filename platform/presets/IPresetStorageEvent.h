// Observer of the preset store: called after a preset was added or a user preset deleted, once
// the store's change is complete (the store may be reloaded from inside the call).
#pragma once

#include "presets/IPreset.h"

namespace Brenic {
namespace ClientAPI {

class IPresetStorageEvent {
public:
    virtual void OnNewPreset(const SP<const Conf::IPreset>& preset) = 0;
    virtual void OnDeleteUserPreset(const SP<const Conf::IPreset>& preset) = 0;

protected:
    virtual ~IPresetStorageEvent() = default;
};

} // namespace ClientAPI
} // namespace Brenic
