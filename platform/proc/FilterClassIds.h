// Class ids of the effect and filter settings an item's effect lists hold (each entry of an
// effect list is a Core::Property named by its class id), and the keys the list rows look at.
#pragma once

#include <string>

namespace Brenic {
namespace Proc {

class IFilterApplyEffectsVideo {
public:
    inline static const std::string CLASS_ID = "IFilterApplyEffectsVideo";
};

class IFilterApplyEffectsAudio {
public:
    inline static const std::string CLASS_ID = "IFilterApplyEffectsAudio";
};

class IFilterAudioVolume {
public:
    inline static const std::string CLASS_ID = "IFilterAudioVolume";
    // bool: the volume is normalised.
    inline static const std::string NORMALIZE_MODE = "normalizeMode";
};

class IFilterVideoMixer {
public:
    inline static const std::string CLASS_ID = "IFilterVideoMixer";
};

class IFilterWatermark {
public:
    // Child of a video mixer entry that overlays a watermark.
    inline static const std::string IS_WATERMARK = "isWatermark";
};

class IFilterSubtitleDrawer {
public:
    inline static const std::string CLASS_ID = "IFilterSubtitleDrawer";
};

class SettingsSubtitleDrawer {
public:
    inline static const std::string CLASS_ID = "SettingsSubtitleDrawer";
};

class SettingsFilterCutController {
public:
    inline static const std::string CLASS_ID = "SettingsFilterCutController";
};

} // namespace Proc
} // namespace Brenic
