#include "engine/FeaturesItemCopy.h"

#include "engine/TranscoderJobBuilder.h"
#include "media/ConversionRemuxDecision.h"
#include "presets/MakeOutputSettings.h"

#include <glog/logging.h>

#include <exception>

namespace Brenic {

bool ItemStreamsFitForCopy(const TranscoderDataItemInfo& item)
{
    if (!HasValidMetadata(item) || item.IsDVD() || !item.GetPreset())
        return false;
    try {
        const Media::OutputSettings settings = Conf::MakeOutputSettings(*item.GetPreset());
        const Media::ConversionInput input = MakeConversionInput(item, settings);
        return Media::ConversionRemuxDecision::StreamsFit(input, settings);
    } catch (const std::exception& e) {
        LOG(WARNING) << "Cannot decide packet copy for item " << item.GetUid() << ": " << e.what();
        return false;
    }
}

} // namespace Brenic
