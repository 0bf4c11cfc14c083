// Keys of the effects editor in the product's settings store.
#pragma once

#include <string>

namespace Brenic {
namespace Settings {

// The answer the user asked to be remembered for unapplied effect edits: apply them or drop them
// without asking. Undefined: ask every time.
inline const std::string rememberedEffectAction = "rememberedEffectAction";
inline constexpr int rememberedEffectActionUndefined = 0;
inline constexpr int rememberedEffectActionApply = 1;
inline constexpr int rememberedEffectActionReject = 2;
inline constexpr int rememberedEffectActionDefault = rememberedEffectActionUndefined;

} // namespace Settings
} // namespace Brenic
