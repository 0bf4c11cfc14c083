/*
 * Rebuilds the settings and the input from an item and its preset, then lets the remux decision
 * say which streams are copied and whether the original quality is kept.
 */
#include "engine/FeaturesItemCopy.h"

#include "engine/TranscoderJobBuilder.h"
#include "media/ConversionRemuxDecision.h"
#include "presets/MakeOutputSettings.h"

#include <glog/logging.h>

#include <exception>

namespace Brenic {

ItemCopy PlanItemCopy(const TranscoderDataItemInfo& item)
{
    ItemCopy copy;
    // A DVD title is decided on its whole title, its streams found by their ids.
    if (!HasValidMetadata(item) || !item.GetPreset())
        return copy;
    try {
        const Media::OutputSettings settings = Conf::MakeOutputSettings(*item.GetPreset());
        const Media::ConversionInput input = MakeConversionInput(item, settings);
        // PlanCopy fills copy.streams through the pointer, and KeepsOriginal judges the plan it
        // returns, so this call has to come first.
        const Media::StreamCopyPlan plan = Media::ConversionRemuxDecision::PlanCopy(input, settings, &copy.streams);
        copy.original = Media::ConversionRemuxDecision::KeepsOriginal(input, settings, plan);
    } catch (const std::exception& e) {
        // After an exception original is still false, as it is assigned last.
        LOG(WARNING) << "Cannot decide packet copy for item " << item.GetUid() << ": " << e.what();
    }
    return copy;
}

} // namespace Brenic
