// The shipped preset catalogue, loaded once per test executable (no user folder).
#pragma once

#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"

namespace Brenic {
namespace Test {

inline SP<ClientAPI::PresetStorage> Catalogue()
{
    static SP<ClientAPI::PresetStorage> store = [] {
        SP<ClientAPI::PresetStorage> s = ClientAPI::PresetStorage::Create(Conf::GetStandardPresetsFolder(), ioPath());
        s->LoadPresets();
        return s;
    }();
    return store;
}

} // namespace Test
} // namespace Brenic
