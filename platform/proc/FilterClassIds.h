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
    // int64: the volume in per cent of the source's.
    inline static const std::string VOLUME_VALUE = "volumeValue";
    // The filter's settings when the user changed nothing.
    inline static const long long DEFAULT_VOLUME_VALUE = 100;
    inline static const bool DEFAULT_NORMALIZE_MODE = false;
};

// Effects inside the combined video and audio effect filters (children of their entries).
class SettingsEffectTranspose {
public:
    inline static const std::string CLASS_ID = "SettingsEffectTranspose";
};

class SettingsEffectStabilizer {
public:
    inline static const std::string CLASS_ID = "SettingsEffectStabilizer";
};

class SettingsEffectDenoiseChromaLuma {
public:
    inline static const std::string CLASS_ID = "SettingsEffectDenoiseChromaLuma";
};

class SettingsEffectColorBalance {
public:
    inline static const std::string CLASS_ID = "SettingsEffectColorBalance";
};

class IEffectMagicEnhance {
public:
    inline static const std::string CLASS_ID = "IEffectMagicEnhance";
};

class SettingsEffectFlip {
public:
    inline static const std::string CLASS_ID = "SettingsEffectFlip";
};

// The crop of the combined video effects.
class IResize {
public:
    inline static const std::string CLASS_ID = "IResize";
};

class SettingsAudioNoiseGate {
public:
    inline static const std::string CLASS_ID = "SettingsAudioNoiseGate";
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
