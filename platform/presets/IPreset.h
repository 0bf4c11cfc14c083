// An output preset: an id, names, a container (format), ordered tags and output stream
// descriptions as Core::Property trees. Held as SP<const Conf::IPreset>; Clone gives a
// modifiable copy.
#pragma once

#include "core/Property.h"
#include "core/RefCount.h"

#include <string>
#include <vector>

namespace Brenic {
namespace Conf {

class IPreset : public IRefCountable {
public:
    // Tags: group tags start with a prefix; marker tags flag defaults, user presets and
    // per-item customised (temporary) presets.
    static const std::string FORMAT_TAG_PREFIX;   // "format_"
    static const std::string DEVICE_TAG_PREFIX;   // "device_"
    static const std::string KEY_DEFAULT_PRESET;
    static const std::string KEY_USER_PRESET;
    static const std::string IS_TEMPORARY;
    // Keys of the description tree.
    static const std::string KEY_STREAMS;
    static const std::string KEY_FORMAT;
    // Tags of the store's groups besides the format and device groups.
    static const std::string IMAGE_TAG_PREFIX;    // "format_image_": a format tag of the Images group
    static const std::string CUSTOM_TAG_PREFIX;   // "custom_": a group of user presets
    // Keys of a stream description.
    static const std::string KEY_TYPE_ID;
    static const std::string STREAM_TYPE_VIDEO;
    static const std::string STREAM_TYPE_AUDIO;
    static const std::string KEY_FILTER_VIDEO_CODEC;
    static const std::string KEY_FILTER_AUDIO_CODEC;

    virtual std::string GetId() const = 0;
    // The preset's own name (log lines, device dialog); the store gives the localised one.
    virtual std::string GetName() const = 0;
    // The container id, an FFmpeg muxer-like short name ("mp4", "mkv", "mp3", "jpg").
    virtual std::string GetFormat() const = 0;
    virtual std::vector<std::string> GetTags() const = 0;
    virtual bool HasTag(const std::string& tag) const = 0;

    virtual size_t GetStreamCount() const = 0;
    virtual Core::Property GetStream(size_t index) const = 0;
    // The whole description: container node and KEY_STREAMS array.
    virtual Core::Property GetDescription() const = 0;
    // Indexes of the streams whose KEY_TYPE_ID equals the type, in order.
    virtual std::vector<int> GetStreamIndexes(const std::string& type) const = 0;

    virtual SP<IPreset> Clone() const = 0;
    virtual void SetId(const std::string& id) = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual void AddTag(const std::string& tag) = 0;
    virtual void RemoveTag(const std::string& tag) = 0;
    virtual void ReplaceStream(size_t index, const Core::Property& stream) = 0;
};

using PresetPtr = SP<const IPreset>;

// A customised preset names the preset it was made from by a tag of this prefix followed by the
// base preset's id.
extern const std::string BASE_PRESET_TAG_PREFIX;  // "base_"
// The id of the preset it was made from; empty when it names none.
std::string BasePresetId(const IPreset& preset);

} // namespace Conf
} // namespace Brenic
