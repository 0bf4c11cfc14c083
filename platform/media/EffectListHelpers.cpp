/*
 * Searches an effect list by entry name and changes it in place. Lookup and replacement compare
 * the name alone and stop at the first match, while removal goes through SameEntry, which also
 * compares the overlay markers of mixer entries.
 */
#include "media/EffectListHelpers.h"

#include "proc/FilterClassIds.h"

#include <algorithm>

namespace Brenic {
namespace ClientAPI {

namespace {

bool SameEntry(const Core::Property& entry, const Core::Property& effect)
{
    if (entry.GetName() != effect.GetName())
        return false;
    if (effect.GetName() != Proc::IFilterVideoMixer::CLASS_ID)
        return true;
    // Only the presence of each child counts, not its value: an entry with IS_WATERMARK and an
    // effect with neither child differ, so that entry stays in the list.
    for (const std::string* kind : {&Proc::IFilterWatermark::IS_WATERMARK, &Proc::IFilterWatermark::IS_CAPTIONS}) {
        if (entry.ChildExists(*kind) != effect.ChildExists(*kind))
            return false;
    }
    return true;
}

} // namespace

std::optional<Core::Property> FindEffectInList(const EffectList& list, const std::string& classId)
{
    for (const Core::Property& entry : list) {
        if (entry.GetName() == classId)
            return entry;
    }
    return std::nullopt;
}

void UpdateEffectInList(EffectList& list, Core::Property&& effect)
{
    for (Core::Property& entry : list) {
        if (entry.GetName() == effect.GetName()) {
            entry = std::move(effect);
            return;
        }
    }
    list.push_back(std::move(effect));
}

void RemoveEffectInList(EffectList& list, Core::Property&& effect)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Core::Property& entry) { return SameEntry(entry, effect); }),
               list.end());
}

} // namespace ClientAPI
} // namespace Brenic
