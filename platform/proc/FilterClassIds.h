// Class ids of the effect and filter settings an item's effect lists hold (each entry of an
// effect list is a Core::Property named by its class id), and the keys the list rows look at.
#pragma once

#include "core/Property.h"
#include "proc/FilterSettings.h"

#include <string>
#include <vector>

namespace Brenic {
namespace Proc {

// The combined effect filters: their entry holds one child per effect (the effect's property
// form, named by its class id), applied in that order.
class IFilterApplyEffectsVideo {
public:
    inline static const std::string CLASS_ID = "IFilterApplyEffectsVideo";
    static std::vector<Core::Property> FilterSettings2SettingsEffects(const Core::Property& entry)
    {
        return entry.IsNode() ? entry.GetChildren() : std::vector<Core::Property>();
    }
    static Core::Property SettingsEffects2FilterSettings(const std::vector<Core::Property>& effects)
    {
        Core::Property entry(CLASS_ID);
        for (const Core::Property& effect : effects)
            entry.Add(effect);
        return entry;
    }
};

class IFilterApplyEffectsAudio {
public:
    inline static const std::string CLASS_ID = "IFilterApplyEffectsAudio";
    static std::vector<Core::Property> FilterSettings2SettingsEffects(const Core::Property& entry)
    {
        return entry.IsNode() ? entry.GetChildren() : std::vector<Core::Property>();
    }
    static Core::Property SettingsEffects2FilterSettings(const std::vector<Core::Property>& effects)
    {
        Core::Property entry(CLASS_ID);
        for (const Core::Property& effect : effects)
            entry.Add(effect);
        return entry;
    }
};

class IFilterAudioVolume {
public:
    inline static const std::string CLASS_ID = "IFilterAudioVolume";
    // bool: the volume is normalised.
    inline static const std::string NORMALIZE_MODE = "normalizeMode";
    // int64: the volume in per cent of the source's.
    inline static const std::string VOLUME_VALUE = "volumeValue";
    // The filter's settings when the user changed nothing.
    inline static const long long DEFAULT_VOLUME_VALUE = 100;
    inline static const bool DEFAULT_NORMALIZE_MODE = false;
};

// Effects inside the combined video and audio effect filters (children of their entries).
class SettingsEffectColorBalance {
public:
    inline static const std::string CLASS_ID = "SettingsEffectColorBalance";
};

// The crop of the combined video effects.
class IResize {
public:
    inline static const std::string CLASS_ID = "IResize";
    // The property form of a resizer record (its crop entry in the combined video effects).
    static Core::Property Settings2Property(const SettingsResizer& settings);
    // int64: the margins cut off, in pixels of the source.
    inline static const std::string CROP_LEFT = "cropLeft";
    inline static const std::string CROP_TOP = "cropTop";
    inline static const std::string CROP_RIGHT = "cropRight";
    inline static const std::string CROP_BOTTOM = "cropBottom";
};

// Overlays another picture (a watermark, the captions) on the video. The entry holds the merge
// array (MERGE_WITH, see FilterSettings.h's MetaGraph keys) whose combining settings place it.
class IFilterVideoMixer {
public:
    inline static const std::string CLASS_ID = "IFilterVideoMixer";
    // double: the overlay's place and size relative to the picture.
    inline static const std::string SLAVE_RELATIVE_X = "slaveRelativeX";
    inline static const std::string SLAVE_RELATIVE_Y = "slaveRelativeY";
    inline static const std::string SLAVE_RELATIVE_WIDTH = "slaveRelativeWidth";
    inline static const std::string SLAVE_RELATIVE_HEIGHT = "slaveRelativeHeight";
};

class IBlend {
public:
    // int64 0..255: how opaque an overlay is.
    inline static const std::string BLENDING_ALPHA = "blendingAlpha";
};

class IFilterWatermark {
public:
    // Child of a video mixer entry that overlays a watermark.
    inline static const std::string IS_WATERMARK = "isWatermark";
    // Child of a video mixer entry that overlays the captions.
    inline static const std::string IS_CAPTIONS = "isCaptions";
    // double: width over height of the watermark's frame.
    inline static const std::string FRAME_RECT_ASPECT_RATIO = "frameRectAspectRatio";

    // A new watermark mixer entry, without its merge array.
    static Core::Property MakeWatermarkSettings()
    {
        Core::Property mixer(IFilterVideoMixer::CLASS_ID);
        mixer.SetChildT(IS_WATERMARK, true);
        return mixer;
    }
    // The combining settings of an overlay: its frame relative to the picture and its opacity.
    static Core::Property MakeCombiningSettings(double x, double y, double width, double height, long long alpha);
};

class IFilterSubtitleDrawer {
public:
    inline static const std::string CLASS_ID = "IFilterSubtitleDrawer";
};

} // namespace Proc
} // namespace Brenic
