// Reading and changing an effect list (an item's video, audio or global list, or a stream's): its
// entries are named by their filter class ids.
#pragma once

#include "media/StreamInfoBase.h"

#include <optional>
#include <string>

namespace Brenic {
namespace ClientAPI {

// A copy of the first entry of that name; none when the list holds none.
std::optional<Core::Property> FindEffectInList(const EffectList& list, const std::string& classId);
// The first entry of the effect's name becomes the effect; a missing one is appended.
void UpdateEffectInList(EffectList& list, Core::Property&& effect);
// Removes the entries of the effect's name. Video mixer entries are told apart by what they
// overlay: removing a watermark mixer leaves a captions mixer alone, and the other way round.
void RemoveEffectInList(EffectList& list, Core::Property&& effect);

} // namespace ClientAPI
} // namespace Brenic
