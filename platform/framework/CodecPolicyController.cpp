#include "framework/CodecPolicyController.h"

#include "framework/ISettingsManager.h"

#include <sstream>

namespace Brenic {
namespace App {

const std::string CodecPolicyController::PREFIX_DECODER = "codecPolicy/decoder";
const std::string CodecPolicyController::PREFIX_ENCODER = "codecPolicy/encoder";

namespace {
std::string DisabledKey(const std::string& prefix) { return prefix + "/disabled"; }
}

void CodecPolicyController::LoadFromSettings(const Proc::CodecPolicyPtr& policy, const std::string& prefix,
                                             const ISettingsManager& settings)
{
    if (!policy)
        return;
    std::istringstream names(settings.GetString(DisabledKey(prefix), std::string()));
    std::string name;
    while (std::getline(names, name, ',')) {
        if (!name.empty())
            policy->SetEnabled(name, false);
    }
}

void CodecPolicyController::SaveToSettings(const Proc::CodecPolicy& policy, const std::string& prefix,
                                           ISettingsManager& settings)
{
    std::string text;
    for (const std::string& name : policy.GetDisabled()) {
        if (!text.empty())
            text += ',';
        text += name;
    }
    settings.SetString(DisabledKey(prefix), text);
}

} // namespace App
} // namespace Brenic
