// The parameter fillers of the application's statistics events: each owns copies of what it
// reports and writes its parameters into an event's map when the tracker sends the event. A
// parameter whose source is missing is not written; nothing here throws.
#pragma once

#include "Application/Constants.h"
#include "engine/TranscoderDataItemInfo.h"
#include "media/IStreamInfoVisitor.h"
#include "presets/IPreset.h"
#include "tracking/IDataFiller.h"

#include <functional>
#include <map>
#include <string>

namespace Brenic {
namespace Tracking {
namespace Fillers {

using Params = std::map<std::string, std::string>;

extern const std::string KEY_INPUT_VIDEO_CODEC;
extern const std::string KEY_INPUT_AUDIO_CODEC;
extern const std::string KEY_INPUT_SUBTITLE_CODEC;

class AfterConversionModeFiller : public IDataFiller {
public:
    static const std::string AFTER_CONVERSION_MODE;
    static const std::string KEY_HYBERNATE;
    static const std::string KEY_SHUTDOWN;
    static const std::string KEY_NOTHING;

    explicit AfterConversionModeFiller(int mode) : m_mode(mode) {}
    void appendParams(Params& params) override;

private:
    int m_mode;
};

// What a custom preset changed against the preset it was made from.
class CustomPresetSettingsFiller : public IDataFiller {
public:
    static const std::string KEY_PRESET_CHANGE_PRESET_ID;
    static const std::string KEY_PRESET_CHANGE_FRAME_SIZE;
    static const std::string KEY_PRESET_CHANGE_WIDTH;
    static const std::string KEY_PRESET_CHANGE_HEIGHT;
    static const std::string KEY_PRESET_CHANGE_RESIZE_METHOD;
    static const std::string KEY_PRESET_CHANGE_VIDEOCODEC_ID;
    static const std::string KEY_PRESET_CHANGE_VIDEO_BITRATE;
    static const std::string KEY_PRESET_CHANGE_ENCODING_TYPE;
    static const std::string KEY_PRESET_CHANGE_AUDIOCODEC_ID;
    static const std::string KEY_PRESET_CHANGE_AUDIO_BITRATE;

    // Either may be null: a missing base preset gives an empty PRESET_ID and no comparison.
    CustomPresetSettingsFiller(SP<const Conf::IPreset> custom, SP<const Conf::IPreset> base)
        : m_custom(std::move(custom)), m_base(std::move(base)) {}
    void appendParams(Params& params) override;

private:
    SP<const Conf::IPreset> m_custom;
    SP<const Conf::IPreset> m_base;
};

// The 14 EFFECT_* flags of an item.
class EffectsFiller : public IDataFiller {
public:
    static const std::string KEY_EFFECT_CUT;
    static const std::string KEY_EFFECT_ROTATE;
    static const std::string KEY_EFFECT_COLOR_BALANCE;
    static const std::string KEY_EFFECT_AUTOCOLOR;
    static const std::string KEY_EFFECT_FLIP;
    static const std::string KEY_EFFECT_WATERMARK;
    static const std::string KEY_EFFECT_CAPTIONS;
    static const std::string KEY_EFFECT_VOLUME_AUDIO;
    static const std::string KEY_EFFECT_NORMALIZE_AUDIO;
    static const std::string KEY_EFFECT_CROP;
    static const std::string KEY_EFFECT_STABILIZE;
    static const std::string KEY_EFFECT_DENOISE_VIDEO;
    static const std::string KEY_EFFECT_DENOISE_AUDIO;
    static const std::string KEY_EFFECT_SUBTITLE;

    explicit EffectsFiller(TranscoderDataItemInfo item) : m_item(std::move(item)) {}
    void appendParams(Params& params) override;

private:
    TranscoderDataItemInfo m_item;
};

// Input formats, codecs, track counts and external subtitles of an item.
class InputInfoFiller : public IDataFiller {
public:
    static const std::string KEY_INPUT_AUDIO_TRACK_COUNT;
    static const std::string KEY_INPUT_VIDEO_TRACK_COUNT;
    static const std::string KEY_INPUT_SUBTITLE_TRACK_COUNT;
    static const std::string KEY_INPUT_FORMAT;
    static const std::string KEY_EXTERNAL_SUBTITLES;

    // joined: the model is in join mode; addedFile: for the event of an added file (every stream,
    // indexed keys), else for a conversion result (one key per source).
    InputInfoFiller(TranscoderDataItemInfo item, bool joined, bool addedFile)
        : m_item(std::move(item)), m_joined(joined), m_addedFile(addedFile) {}
    void appendParams(Params& params) override;

private:
    TranscoderDataItemInfo m_item;
    bool m_joined;
    bool m_addedFile;
};

class PresetParamsFiller : public IDataFiller {
public:
    static const std::string VAR_USER_PRESET;
    static const std::string KEY_PRESET_ID;
    static const std::string KEY_OUTPUT_VIDEO_CODEC;
    static const std::string KEY_OUTPUT_AUDIO_CODEC;
    static const std::string KEY_OUTPUT_FORMAT;

    explicit PresetParamsFiller(SP<const Conf::IPreset> preset) : m_preset(std::move(preset)) {}
    void appendParams(Params& params) override;

private:
    SP<const Conf::IPreset> m_preset;
};

class AppLanguageFiller : public IDataFiller {
public:
    explicit AppLanguageFiller(std::function<std::string()> language) : m_language(std::move(language)) {}
    void appendParams(Params& params) override;

private:
    std::function<std::string()> m_language;
};

class CountryNameFiller : public IDataFiller {
public:
    void appendParams(Params& params) override;
};

class UsedAccelerationFiller : public IDataFiller {
public:
    static const std::string KEY_ACCELERATION_FLAG;
    static const std::string VAR_ACCELERATION_NONE;
    static const std::string VAR_ACCELERATION_RAPIDCOPY;
    static const std::string VAR_ACCELERATION_IM_HW;
    static const std::string VAR_ACCELERATION_IM_SW;
    static const std::string VAR_ACCELERATION_CUDA;
    static const std::string VAR_ACCELERATION_NVENC;

    explicit UsedAccelerationFiller(int acceleration) : m_acceleration(acceleration) {}
    void appendParams(Params& params) override;

private:
    int m_acceleration;
};

// Writes the codec of each visited stream under its key; with indexed keys the stream's index
// follows the key after an underscore.
class ExtractCodecInfo : public ClientAPI::IStreamInfoConstVisitor {
public:
    ExtractCodecInfo(bool indexed, Params& params) : m_indexed(indexed), m_params(params) {}

    void Visit(const ClientAPI::StreamInfoVideo& stream) override;
    void Visit(const ClientAPI::StreamInfoAudio& stream) override;
    void Visit(const ClientAPI::StreamInfoSubtt& stream) override;
    void Visit(const ClientAPI::StreamInfoComposite& stream) override;

    void AddStatParameter(const std::string& key, unsigned index, const std::string& value);

private:
    bool m_indexed;
    Params& m_params;
};

} // namespace Fillers
} // namespace Tracking
} // namespace Brenic
