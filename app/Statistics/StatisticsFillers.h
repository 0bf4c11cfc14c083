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

// The keys and values below are constant data: nothing of them is made when the program starts.

inline constexpr char KEY_INPUT_VIDEO_CODEC[] = "INPUT_VIDEO_CODEC";
inline constexpr char KEY_INPUT_AUDIO_CODEC[] = "INPUT_AUDIO_CODEC";
inline constexpr char KEY_INPUT_SUBTITLE_CODEC[] = "INPUT_SUBTITLE_CODEC";

class AfterConversionModeFiller : public IDataFiller {
public:
    static constexpr char AFTER_CONVERSION_MODE[] = "AFTER_CONVERSION_MODE";
    static constexpr char KEY_HYBERNATE[] = "HYBERNATE";
    static constexpr char KEY_SHUTDOWN[] = "SHUTDOWN";
    static constexpr char KEY_NOTHING[] = "NONE";

    explicit AfterConversionModeFiller(int mode) : m_mode(mode) {}
    void appendParams(Params& params) override;

private:
    int m_mode;
};

// What a custom preset changed against the preset it was made from.
class CustomPresetSettingsFiller : public IDataFiller {
public:
    static constexpr char KEY_PRESET_CHANGE_PRESET_ID[] = "PRESET_ID";
    static constexpr char KEY_PRESET_CHANGE_FRAME_SIZE[] = "FRAME_SIZE";
    static constexpr char KEY_PRESET_CHANGE_WIDTH[] = "WIDTH";
    static constexpr char KEY_PRESET_CHANGE_HEIGHT[] = "HEIGHT";
    static constexpr char KEY_PRESET_CHANGE_RESIZE_METHOD[] = "RESIZE_METHOD";
    static constexpr char KEY_PRESET_CHANGE_VIDEOCODEC_ID[] = "VIDEOCODEC_ID";
    static constexpr char KEY_PRESET_CHANGE_VIDEO_BITRATE[] = "VIDEO_BITRATE";
    static constexpr char KEY_PRESET_CHANGE_ENCODING_TYPE[] = "ENCODING_TYPE";
    static constexpr char KEY_PRESET_CHANGE_AUDIOCODEC_ID[] = "AUDIOCODEC_ID";
    static constexpr char KEY_PRESET_CHANGE_AUDIO_BITRATE[] = "AUDIO_BITRATE";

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
    static constexpr char KEY_EFFECT_CUT[] = "EFFECT_CUT";
    static constexpr char KEY_EFFECT_ROTATE[] = "EFFECT_ROTATE";
    static constexpr char KEY_EFFECT_COLOR_BALANCE[] = "EFFECT_COLOR_BALANCE";
    static constexpr char KEY_EFFECT_AUTOCOLOR[] = "EFFECT_AUTOCOLOR";
    static constexpr char KEY_EFFECT_FLIP[] = "EFFECT_FLIP";
    static constexpr char KEY_EFFECT_WATERMARK[] = "EFFECT_WATERMARK";
    static constexpr char KEY_EFFECT_CAPTIONS[] = "EFFECT_CAPTIONS";
    static constexpr char KEY_EFFECT_VOLUME_AUDIO[] = "EFFECT_VOLUME_AUDIO";
    static constexpr char KEY_EFFECT_NORMALIZE_AUDIO[] = "EFFECT_NORMALIZE_AUDIO";
    static constexpr char KEY_EFFECT_CROP[] = "EFFECT_CROP";
    static constexpr char KEY_EFFECT_STABILIZE[] = "EFFECT_STABILIZE";
    static constexpr char KEY_EFFECT_DENOISE_VIDEO[] = "EFFECT_DENOISE_VIDEO";
    static constexpr char KEY_EFFECT_DENOISE_AUDIO[] = "EFFECT_DENOISE_AUDIO";
    static constexpr char KEY_EFFECT_SUBTITLE[] = "EFFECT_SUBTITLE";

    explicit EffectsFiller(TranscoderDataItemInfo item) : m_item(std::move(item)) {}
    void appendParams(Params& params) override;

private:
    TranscoderDataItemInfo m_item;
};

// Input formats, codecs, track counts and external subtitles of an item.
class InputInfoFiller : public IDataFiller {
public:
    static constexpr char KEY_INPUT_AUDIO_TRACK_COUNT[] = "INPUT_AUDIO_TRACK_COUNT";
    static constexpr char KEY_INPUT_VIDEO_TRACK_COUNT[] = "INPUT_VIDEO_TRACK_COUNT";
    static constexpr char KEY_INPUT_SUBTITLE_TRACK_COUNT[] = "INPUT_SUBTITLE_TRACK_COUNT";
    static constexpr char KEY_INPUT_FORMAT[] = "INPUT_FORMAT";
    static constexpr char KEY_EXTERNAL_SUBTITLES[] = "EXTERNAL_SUBTITLES";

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
    static constexpr char VAR_USER_PRESET[] = "CUSTOM";
    static constexpr char KEY_PRESET_ID[] = "PRESET_ID";
    static constexpr char KEY_OUTPUT_VIDEO_CODEC[] = "OUTPUT_VIDEO_CODEC";
    static constexpr char KEY_OUTPUT_AUDIO_CODEC[] = "OUTPUT_AUDIO_CODEC";
    static constexpr char KEY_OUTPUT_FORMAT[] = "OUTPUT_FORMAT";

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
    static constexpr char KEY_ACCELERATION_FLAG[] = "ACCELERATION_FLAG";
    static constexpr char VAR_ACCELERATION_NONE[] = "NONE";
    static constexpr char VAR_ACCELERATION_RAPIDCOPY[] = "RAPIDCOPY";
    static constexpr char VAR_ACCELERATION_IM_HW[] = "IM_HW";
    static constexpr char VAR_ACCELERATION_IM_SW[] = "IM_SW";
    static constexpr char VAR_ACCELERATION_CUDA[] = "CUDA";
    static constexpr char VAR_ACCELERATION_NVENC[] = "NVENC";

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
