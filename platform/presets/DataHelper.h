// Format and codec data by key and id: CreateDataHelper(IPreset::KEY_FORMAT, container id) gives
// the container's stream limits; CreateDataHelper(KEY_FILTER_VIDEO_CODEC / KEY_FILTER_AUDIO_CODEC,
// codec id) gives the codec's parameter constraints (allowed bitrates).
#pragma once

#include "presets/IPropertyConstraint.h"

#include <map>
#include <string>

namespace Brenic {
namespace Conf {

class IDataHelper : public IRefCountable {
public:
    // Parameter key (IFormatCodec::TAG_BITRATE) -> constraint; empty when nothing is known.
    virtual std::map<std::string, SP<const IPropertyConstraint>> GetConstraints() const = 0;
    // For a format: IFormatFile::TAG_CONTAINER and TAG_LIMITS (TAG_LIMITS_AUDIO/VIDEO/SUBTITLE,
    // int64; all 0 for an unknown container). For a codec: IFormatCodec::TAG_CODEC_ID.
    virtual Core::Property GetDescription() const = 0;
};

// Never null: an unknown key or id gives a helper without constraints.
SP<const IDataHelper> CreateDataHelper(const std::string& key, const std::string& id);

} // namespace Conf
} // namespace Brenic
