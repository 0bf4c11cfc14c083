// Stores the user's codec choices (disabled decoders or encoders, exclusive hardware encoders) in a
// settings store and loads them over the processing core's policies.
#pragma once

#include "proc/PolicyDefault.h"

#include <string>

namespace Brenic {
namespace App {

class ISettingsManager;

class CodecPolicyController {
public:
    static const std::string PREFIX_DECODER;
    static const std::string PREFIX_ENCODER;

    // Disables in the policy every name stored under the prefix and marks the stored exclusive
    // ones; other names keep their state.
    static void LoadFromSettings(const Proc::CodecPolicyPtr& policy, const std::string& prefix,
                                 const ISettingsManager& settings);
    // An empty list is stored as no entry, so that saving an untouched default policy writes nothing.
    static void SaveToSettings(const Proc::CodecPolicy& policy, const std::string& prefix, ISettingsManager& settings);
};

} // namespace App
} // namespace Brenic
