// The shipped preset catalogue, loaded once per test executable (no user folder), and stores of it
// with a user folder.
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

// A new store of the shipped catalogue whose user presets live in the given folder.
inline SP<ClientAPI::PresetStorage> CatalogueWithUserFolder(const ioPath& userFolder)
{
    SP<ClientAPI::PresetStorage> store = ClientAPI::PresetStorage::Create(Conf::GetStandardPresetsFolder(), userFolder);
    store->LoadPresets();
    return store;
}

} // namespace Test
} // namespace Brenic
