/*
 * Keeps two comma-joined lists of codec names per prefix, disabled and exclusive, in a settings
 * store and replays them on a policy. Loading and saving build their keys with the same two
 * helpers, so a list is found again only under the prefix it was saved with.
 */
#include "framework/CodecPolicyController.h"

#include "framework/ISettingsManager.h"

#include <functional>
#include <set>
#include <sstream>

namespace Brenic {
namespace App {

const std::string CodecPolicyController::PREFIX_DECODER = "codecPolicy/decoder";
const std::string CodecPolicyController::PREFIX_ENCODER = "codecPolicy/encoder";

namespace {
std::string DisabledKey(const std::string& prefix) { return prefix + "/disabled"; }
std::string ExclusiveKey(const std::string& prefix) { return prefix + "/exclusive"; }

void ForEachStored(const ISettingsManager& settings, const std::string& key,
                   const std::function<void(const std::string&)>& fn)
{
    std::istringstream names(settings.GetString(key, std::string()));
    std::string name;
    while (std::getline(names, name, ',')) {
        // An absent key reads as an empty string, so fn isn't called; "a,,b" calls it for "a" and
        // "b" alone.
        if (!name.empty())
            fn(name);
    }
}

// The set gives sorted order, so "b" and "a" are stored as "a,b". Names must hold no comma,
// because loading splits on it.
void Store(ISettingsManager& settings, const std::string& key, const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += ',';
        text += name;
    }
    // Removing the key also wipes a list saved earlier, once its last name is gone.
    if (text.empty())
        settings.Remove(key);
    else
        settings.SetString(key, text);
}
} // namespace

void CodecPolicyController::LoadFromSettings(const Proc::CodecPolicyPtr& policy, const std::string& prefix,
                                             const ISettingsManager& settings)
{
    if (!policy)
        return;
    ForEachStored(settings, DisabledKey(prefix), [&](const std::string& name) { policy->SetEnabled(name, false); });
    ForEachStored(settings, ExclusiveKey(prefix), [&](const std::string& name) { policy->SetExclusive(name, true); });
}

void CodecPolicyController::SaveToSettings(const Proc::CodecPolicy& policy, const std::string& prefix,
                                           ISettingsManager& settings)
{
    Store(settings, DisabledKey(prefix), policy.GetDisabled());
    Store(settings, ExclusiveKey(prefix), policy.GetExclusive());
}

} // namespace App
} // namespace Brenic
