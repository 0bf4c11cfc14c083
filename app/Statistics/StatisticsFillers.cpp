/*
 * Turns the facts of a conversion (the input's streams, the preset, the effects, the acceleration,
 * the system's country) into key and text pairs for usage statistics. Each filler's appendParams
 * adds its keys to the Params it is handed, and several return without a key when their source is
 * missing. The helpers at the top search and compare the property trees of presets and effects and
 * turn values into text. InputInfoFiller sends ExtractCodecInfo through the streams as a visitor,
 * which writes the codec keys into the same Params. Writing a key again replaces its value, so
 * where streams share a key the last one stays.
 */
#include "Statistics/StatisticsFillers.h"

#include "media/StreamInfoAudio.h"
#include "media/StreamInfoComposite.h"
#include "media/StreamInfoSubtt.h"
#include "media/StreamInfoVideo.h"
#include "presets/IFormatCodec.h"
#include "presets/IFormatCodecVideo.h"
#include "presets/PresetFilterKeys.h"
#include "proc/FilterClassIds.h"

#include <QLocale>
#include <boost/format.hpp>

namespace Brenic {
namespace Tracking {
namespace Fillers {

namespace {

const char* const kYes = "YES";
const char* const kNo = "NO";

// Returns the first effect of that name, or null. The pointer leads into the list passed in, so a
// caller that goes on using it must keep the list in a variable, as EffectsFiller does with its
// video and audio lists.
const Core::Property* FindEffect(const ClientAPI::EffectList& effects, const std::string& classId)
{
    for (const Core::Property& effect : effects) {
        if (effect.GetName() == classId)
            return &effect;
    }
    return nullptr;
}

// The effects a combined effects filter holds: its children.
const std::vector<Core::Property>& Expand(const Core::Property& combined)
{
    // Static, because the function returns a reference: a local empty vector would be gone before
    // the caller's loop began.
    static const std::vector<Core::Property> none;
    return combined.IsNode() ? combined.GetChildren() : none;
}

// Gives strings as they are and integers and booleans in decimal. Null and other kinds, such as a
// double, give an empty text, so callers can pass the result of FindChild on without a check.
std::string Text(const Core::Property* p)
{
    if (!p)
        return std::string();
    if (p->IsString())
        return p->GetString();
    if (p->IsInt64() || p->IsBool())
        return std::to_string(p->GetInt64());
    return std::string();
}

// A 64-bit decimal of a value child; empty when it is not a number.
std::string Decimal(const Core::Property* p)
{
    if (!p || !(p->IsInt64() || p->IsBool() || p->IsDouble()))
        return std::string();
    // A double loses its fraction toward zero: 1999.9 becomes "1999".
    return std::to_string(p->IsDouble() ? static_cast<long long>(p->GetDouble()) : static_cast<long long>(p->GetInt64()));
}

// Writes key = the custom node's child when it has it and the base lacks it or holds another value.
void WriteChanged(Params& params, const std::string& key, const Core::Property& custom, const Core::Property& base,
                  const std::string& child, bool asNumber)
{
    const Core::Property* mine = custom.FindChild(child);
    if (!mine)
        return;
    const Core::Property* theirs = base.FindChild(child);
    if (theirs && *theirs == *mine)
        return;
    // With a width of 1280 in the custom node and 1920 in the base, "1280" is written. A changed
    // child of a kind the chosen conversion does not take still writes the key, with an empty
    // text.
    params[key] = asNumber ? Decimal(mine) : Text(mine);
}

// The resize settings lie two levels down, inside the resize filter's node. Null when either level
// is missing.
const Core::Property* ResizeNode(const Core::Property& stream)
{
    const Core::Property* filter = stream.FindChild(Conf::PresetFilterKeys::RESIZE_FILTER_CLASS_ID);
    return filter ? filter->FindChild(Conf::PresetFilterKeys::RESIZE_CLASS_ID) : nullptr;
}

// Gives 1 for video and 2 for audio, whether the preset holds the type as a word or as a number.
// Other words and a missing type give 0, while other integers are passed through, so callers
// compare with 1 and 2 and ignore the rest.
int StreamTypeNumber(const Core::Property& stream)
{
    const Core::Property* type = stream.FindChild(Conf::IPreset::KEY_TYPE_ID);
    if (!type)
        return 0;
    if (type->IsString()) {
        if (type->GetString() == Conf::IPreset::STREAM_TYPE_VIDEO)
            return 1;
        if (type->GetString() == Conf::IPreset::STREAM_TYPE_AUDIO)
            return 2;
        return 0;
    }
    return type->IsInt64() ? static_cast<int>(type->GetInt64()) : 0;
}

// Empty both when the stream has no such codec node and when the node has no codec id, since Text
// accepts the null.
std::string CodecOf(const Core::Property& stream, const std::string& codecNode)
{
    const Core::Property* node = stream.FindChild(codecNode);
    return node ? Text(node->FindChild(Conf::IFormatCodec::TAG_CODEC_ID)) : std::string();
}

// The codec name is reached through StreamInfoEx, so the base reference is cast at run time; a
// stream of another class gives an empty name instead of failing.
std::string CodecName(const ClientAPI::StreamInfoBase& stream)
{
    const auto* ex = dynamic_cast<const ClientAPI::StreamInfoEx*>(&stream);
    return ex ? ex->GetCodecName() : std::string();
}

} // namespace

// The key is written for every mode; one that is not listed gives it an empty value.
void AfterConversionModeFiller::appendParams(Params& params)
{
    switch (m_mode) {
    case WHEN_COMPLETE_HIBERNATE: params[AFTER_CONVERSION_MODE] = KEY_HYBERNATE; break;
    case WHEN_COMPLETE_SHUT_DOWN: params[AFTER_CONVERSION_MODE] = KEY_SHUTDOWN; break;
    case WHEN_COMPLETE_DO_NOTHING: params[AFTER_CONVERSION_MODE] = KEY_NOTHING; break;
    default: params[AFTER_CONVERSION_MODE] = std::string(); break;
    }
}

// Pairs the streams of the two presets by position and writes only what differs. The keys carry no
// stream number, so with two changed video streams the later one's values replace the earlier
// one's.
void CustomPresetSettingsFiller::appendParams(Params& params)
{
    // Without the base preset there is nothing to compare with.
    params[KEY_PRESET_CHANGE_PRESET_ID] = m_base ? m_base->GetId() : std::string();
    if (!m_custom || !m_base)
        return;
    // Only the streams both presets have are compared.
    const size_t count = std::min(m_custom->GetStreamCount(), m_base->GetStreamCount());
    for (size_t i = 0; i < count; ++i) {
        // The node pointers found below lead into these two objects, so they may not be kept
        // beyond this pass of the loop.
        const Core::Property custom = m_custom->GetStream(i);
        const Core::Property base = m_base->GetStream(i);
        // The type is read from the custom stream alone. Where the base stream at this position
        // lacks the matching node, the null checks below skip the comparison.
        const int type = StreamTypeNumber(custom);
        if (type == 1) {
            const Core::Property* myResize = ResizeNode(custom);
            const Core::Property* theirResize = ResizeNode(base);
            // Comparing the whole nodes first passes over equal settings at once; WriteChanged
            // then finds which children differ. With only the height changed, just the height key
            // is written.
            if (myResize && theirResize && *myResize != *theirResize) {
                WriteChanged(params, KEY_PRESET_CHANGE_FRAME_SIZE, *myResize, *theirResize,
                             Conf::PresetFilterKeys::FRAME_SIZE_MODE, false);
                WriteChanged(params, KEY_PRESET_CHANGE_WIDTH, *myResize, *theirResize, Conf::IFormatCodecVideo::TAG_WIDTH, true);
                WriteChanged(params, KEY_PRESET_CHANGE_HEIGHT, *myResize, *theirResize, Conf::IFormatCodecVideo::TAG_HEIGHT, true);
                WriteChanged(params, KEY_PRESET_CHANGE_RESIZE_METHOD, *myResize, *theirResize, Conf::PresetFilterKeys::METHOD,
                             false);
            }
            const Core::Property* myCodec = custom.FindChild(Conf::IPreset::KEY_FILTER_VIDEO_CODEC);
            const Core::Property* theirCodec = base.FindChild(Conf::IPreset::KEY_FILTER_VIDEO_CODEC);
            if (myCodec && theirCodec && *myCodec != *theirCodec) {
                WriteChanged(params, KEY_PRESET_CHANGE_VIDEOCODEC_ID, *myCodec, *theirCodec, Conf::IFormatCodec::TAG_CODEC_ID,
                             false);
                WriteChanged(params, KEY_PRESET_CHANGE_VIDEO_BITRATE, *myCodec, *theirCodec, Conf::IFormatCodec::TAG_BITRATE,
                             true);
                // Goes with any difference between the codec nodes: unlike the keys above it is
                // not compared with the base, so a change of bitrate alone also reports the
                // encoding type.
                if (const Core::Property* multipass = myCodec->FindChild(Conf::IFormatCodec::TAG_MULTIPASS_ENCODING))
                    params[KEY_PRESET_CHANGE_ENCODING_TYPE] = Text(multipass);
            }
        } else if (type == 2) {
            const Core::Property* myCodec = custom.FindChild(Conf::IPreset::KEY_FILTER_AUDIO_CODEC);
            const Core::Property* theirCodec = base.FindChild(Conf::IPreset::KEY_FILTER_AUDIO_CODEC);
            if (myCodec && theirCodec && *myCodec != *theirCodec) {
                WriteChanged(params, KEY_PRESET_CHANGE_AUDIOCODEC_ID, *myCodec, *theirCodec, Conf::IFormatCodec::TAG_CODEC_ID,
                             false);
                WriteChanged(params, KEY_PRESET_CHANGE_AUDIO_BITRATE, *myCodec, *theirCodec, Conf::IFormatCodec::TAG_BITRATE,
                             true);
            }
        }
    }
}

// An item with an empty uid adds nothing. For any other, the effects are gathered from several
// places: the item's global list, its enabled video streams, its video and audio lists and its
// captions settings.
void EffectsFiller::appendParams(Params& params)
{
    if (m_item.GetUid().empty())
        return;
    // All the keys start at NO and the checks below only ever raise them to YES, so an effect that
    // is not found is still reported.
    for (const char* key :
         {KEY_EFFECT_CUT, KEY_EFFECT_ROTATE, KEY_EFFECT_COLOR_BALANCE, KEY_EFFECT_AUTOCOLOR, KEY_EFFECT_STABILIZE,
          KEY_EFFECT_CROP, KEY_EFFECT_FLIP, KEY_EFFECT_VOLUME_AUDIO, KEY_EFFECT_NORMALIZE_AUDIO, KEY_EFFECT_WATERMARK,
          KEY_EFFECT_CAPTIONS, KEY_EFFECT_DENOISE_VIDEO, KEY_EFFECT_DENOISE_AUDIO, KEY_EFFECT_SUBTITLE})
        params[key] = kNo;

    if (FindEffect(m_item.GetGlobalEffectList(), Proc::SettingsFilterCutController::CLASS_ID))
        params[KEY_EFFECT_CUT] = kYes;
    // The subtitle drawer is looked for in the effect lists of the streams themselves; one enabled
    // video stream that has it is enough.
    for (const SP<const ClientAPI::StreamInfoBase>& stream : m_item.GetEnabledVideoStreams()) {
        if (stream && FindEffect(stream->GetEffectList(), Proc::IFilterSubtitleDrawer::CLASS_ID))
            params[KEY_EFFECT_SUBTITLE] = kYes;
    }

    const ClientAPI::EffectList video = m_item.GetVideoEffectList();
    if (const Core::Property* combined = FindEffect(video, Proc::IFilterApplyEffectsVideo::CLASS_ID)) {
        // Pairs the class id of an effect inside the combined filter with its key. The ids are
        // held by address, not copied. The resize effect counts as a crop, and an effect without a
        // row here changes no key.
        const std::pair<const std::string*, const char*> table[] = {
            {&Proc::SettingsEffectTranspose::CLASS_ID, KEY_EFFECT_ROTATE},
            {&Proc::SettingsEffectStabilizer::CLASS_ID, KEY_EFFECT_STABILIZE},
            {&Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID, KEY_EFFECT_DENOISE_VIDEO},
            {&Proc::IResize::CLASS_ID, KEY_EFFECT_CROP},
            {&Proc::SettingsEffectColorBalance::CLASS_ID, KEY_EFFECT_COLOR_BALANCE},
            {&Proc::IEffectMagicEnhance::CLASS_ID, KEY_EFFECT_AUTOCOLOR},
            {&Proc::SettingsEffectFlip::CLASS_ID, KEY_EFFECT_FLIP},
        };
        for (const Core::Property& effect : Expand(*combined)) {
            for (const auto& row : table) {
                if (effect.GetName() == *row.first)
                    params[row.second] = kYes;
            }
        }
    }
    if (m_item.GetCaptionsSettings().GetName() == GUI_EFFECT_CAPTIONS)
        params[KEY_EFFECT_CAPTIONS] = kYes;
    // A mixer counts as a watermark only when it has the IS_WATERMARK child, whose value is not
    // looked at. FindEffect would stop at the first mixer, which may lack the child, so the loop
    // goes on to the others.
    for (const Core::Property& effect : video) {
        if (effect.GetName() == Proc::IFilterVideoMixer::CLASS_ID && effect.IsNode()
            && effect.FindChild(Proc::IFilterWatermark::IS_WATERMARK)) {
            params[KEY_EFFECT_WATERMARK] = kYes;
            break;
        }
    }

    const ClientAPI::EffectList audio = m_item.GetAudioEffectList();
    // Volume and normalization are two settings of one filter. Its presence alone says nothing: a
    // value that is missing, of another kind or equal to the default leaves the key at NO.
    if (const Core::Property* volume = FindEffect(audio, Proc::IFilterAudioVolume::CLASS_ID)) {
        const Core::Property* value = volume->IsNode() ? volume->FindChild(Proc::IFilterAudioVolume::VOLUME_VALUE) : nullptr;
        if (value && (value->IsInt64() || value->IsBool())
            && value->GetInt64() != Proc::IFilterAudioVolume::DEFAULT_VOLUME_VALUE)
            params[KEY_EFFECT_VOLUME_AUDIO] = kYes;
        const Core::Property* normalize = volume->IsNode() ? volume->FindChild(Proc::IFilterAudioVolume::NORMALIZE_MODE) : nullptr;
        if (normalize && normalize->IsBool() && normalize->GetBool() != Proc::IFilterAudioVolume::DEFAULT_NORMALIZE_MODE)
            params[KEY_EFFECT_NORMALIZE_AUDIO] = kYes;
    }
    // Noise removal for audio sits one level down, among the children of the combined audio
    // filter.
    if (const Core::Property* combined = FindEffect(audio, Proc::IFilterApplyEffectsAudio::CLASS_ID)) {
        for (const Core::Property& effect : Expand(*combined)) {
            if (effect.GetName() == Proc::SettingsAudioNoiseGate::CLASS_ID)
                params[KEY_EFFECT_DENOISE_AUDIO] = kYes;
        }
    }
}

// Works in two ways. For an added file it reports the track counts, the format and the codecs of
// all the item's streams; otherwise it goes through the item's sources and reports the format and
// codecs of each, taking only the enabled streams unless the item is joined.
void InputInfoFiller::appendParams(Params& params)
{
    if (m_item.GetUid().empty())
        return;
    ExtractCodecInfo visitor(m_addedFile, params);
    if (m_addedFile) {
        params[KEY_INPUT_AUDIO_TRACK_COUNT] = std::to_string(m_item.GetAudioStreamList().size());
        params[KEY_INPUT_VIDEO_TRACK_COUNT] = std::to_string(m_item.GetVideoStreamList().size());
        params[KEY_INPUT_SUBTITLE_TRACK_COUNT] = std::to_string(m_item.GetSubtitleStreamList().size());
        if (const SP<const ClientAPI::MediaSourceInfo> source = m_item.GetSourceMetadata())
            params[KEY_INPUT_FORMAT] = source->GetFormatId();
        for (const ClientAPI::ConstStreamInfoList& list :
             {m_item.GetAudioStreamList(), m_item.GetVideoStreamList(), m_item.GetSubtitleStreamList()}) {
            for (const SP<const ClientAPI::StreamInfoBase>& stream : list) {
                if (stream)
                    stream->Accept(visitor);
            }
        }
        return;
    }

    const std::vector<SP<const ClientAPI::MediaSourceInfo>> sources = m_item.GetSourceMetadataList();
    for (size_t k = 0; k < sources.size(); ++k) {
        // A single source keeps the plain keys; two sources get "_0" and "_1". The number is the
        // position in the list, so when the first of two is null the other still writes "_1".
        const std::string suffix = sources.size() < 2 ? std::string() : (boost::format("_%1%") % k).str();
        if (!sources[k])
            continue;
        params[KEY_INPUT_FORMAT + suffix] = sources[k]->GetFormatId();
        // A joined item's codecs are read from each source's own streams, so that every source
        // gets its suffixed keys. Otherwise the first enabled video and audio streams of the item
        // stand for it, and the visitor, which knows nothing of the suffix, names their keys.
        if (m_joined) {
            for (size_t i = 0; i < sources[k]->GetStreamCount(); ++i) {
                const SP<const ClientAPI::StreamInfoBase> stream = sources[k]->GetStreamInfo(i);
                if (!stream)
                    continue;
                if (stream->GetMediaType() == ClientAPI::MEDIA_TYPE_AUDIO)
                    params[KEY_INPUT_AUDIO_CODEC + suffix] = CodecName(*stream);
                else if (stream->GetMediaType() == ClientAPI::MEDIA_TYPE_VIDEO)
                    params[KEY_INPUT_VIDEO_CODEC + suffix] = CodecName(*stream);
            }
        } else {
            const ClientAPI::ConstStreamInfoList video = m_item.GetEnabledVideoStreams();
            if (!video.empty() && video.front())
                video.front()->Accept(visitor);
            const ClientAPI::ConstStreamInfoList audio = m_item.GetEnabledAudioStreams();
            if (!audio.empty() && audio.front())
                audio.front()->Accept(visitor);
        }
        const ClientAPI::ConstStreamInfoList subtitles = m_item.GetEnabledSubtitleStreams();
        if (!subtitles.empty() && subtitles.front()) {
            subtitles.front()->Accept(visitor);
            // A subtitle stream whose path differs from the item's comes from a file of its own.
            // The key is written only then; there is no NO for subtitles inside the source.
            if (subtitles.front()->GetSourcePath() != m_item.GetSourcePath())
                params[KEY_EXTERNAL_SUBTITLES + suffix] = kYes;
        }
    }
}

// Without a preset no key is added. With several streams of one type the last one's codec stays,
// and a stream without a codec node gives an empty codec.
void PresetParamsFiller::appendParams(Params& params)
{
    if (!m_preset)
        return;
    // The id of a preset tagged as the user's own is not reported; one fixed value stands for all
    // of them.
    params[KEY_PRESET_ID] = m_preset->HasTag(Conf::IPreset::KEY_USER_PRESET) ? VAR_USER_PRESET : m_preset->GetId();
    for (size_t i = 0; i < m_preset->GetStreamCount(); ++i) {
        const Core::Property stream = m_preset->GetStream(i);
        const int type = StreamTypeNumber(stream);
        if (type == 1)
            params[KEY_OUTPUT_VIDEO_CODEC] = CodecOf(stream, Conf::IPreset::KEY_FILTER_VIDEO_CODEC);
        else if (type == 2)
            params[KEY_OUTPUT_AUDIO_CODEC] = CodecOf(stream, Conf::IPreset::KEY_FILTER_AUDIO_CODEC);
    }
    params[KEY_OUTPUT_FORMAT] = m_preset->GetFormat();
}

void AppLanguageFiller::appendParams(Params& params)
{
    // The callback is asked when the parameters are gathered, so the language is the one it gives
    // at that moment. Without a callback the key is left out.
    if (m_language)
        params["APP_LANGUAGE"] = m_language();
}

void CountryNameFiller::appendParams(Params& params)
{
    // The country comes from the system's locale, not from the language chosen in the program, and
    // Qt gives its name in English.
    params["COUNTRY_NAME"] = QLocale::countryToString(QLocale::system().country()).toUtf8().toStdString();
}

void UsedAccelerationFiller::appendParams(Params& params)
{
    // The value is matched as a whole, and anything but the five listed features is reported as no
    // acceleration, so the key is present in each case.
    switch (m_acceleration) {
    case ITranscoderDataItemInfo::FEATURE_RAPIDCOPY: params[KEY_ACCELERATION_FLAG] = VAR_ACCELERATION_RAPIDCOPY; break;
    case ITranscoderDataItemInfo::FEATURE_INTEL_HARDWARE: params[KEY_ACCELERATION_FLAG] = VAR_ACCELERATION_IM_HW; break;
    case ITranscoderDataItemInfo::FEATURE_INTEL_SOFTWARE: params[KEY_ACCELERATION_FLAG] = VAR_ACCELERATION_IM_SW; break;
    case ITranscoderDataItemInfo::FEATURE_CUDA: params[KEY_ACCELERATION_FLAG] = VAR_ACCELERATION_CUDA; break;
    case ITranscoderDataItemInfo::FEATURE_NVENC: params[KEY_ACCELERATION_FLAG] = VAR_ACCELERATION_NVENC; break;
    default: params[KEY_ACCELERATION_FLAG] = VAR_ACCELERATION_NONE; break;
    }
}

// The index is checked before the cast to unsigned, which would turn -1 into 4294967295 and put
// that into the key. Without indexed keys the number is not used, so a negative one does no harm.
void ExtractCodecInfo::Visit(const ClientAPI::StreamInfoVideo& stream)
{
    if (!m_indexed || stream.GetIndex() >= 0)  // a stream without an index has no indexed key
        AddStatParameter(KEY_INPUT_VIDEO_CODEC, static_cast<unsigned>(stream.GetIndex()), stream.GetCodecName());
}

void ExtractCodecInfo::Visit(const ClientAPI::StreamInfoAudio& stream)
{
    if (!m_indexed || stream.GetIndex() >= 0)  // a stream without an index has no indexed key
        AddStatParameter(KEY_INPUT_AUDIO_CODEC, static_cast<unsigned>(stream.GetIndex()), stream.GetCodecName());
}

void ExtractCodecInfo::Visit(const ClientAPI::StreamInfoSubtt& stream)
{
    if (!m_indexed || stream.GetIndex() >= 0)  // a stream without an index has no indexed key
        AddStatParameter(KEY_INPUT_SUBTITLE_CODEC, static_cast<unsigned>(stream.GetIndex()), stream.GetCodecName());
}

// A composite writes no key of its own: its parts are visited by this same visitor, so they follow
// the same key rules, and a composite among them is opened in turn.
void ExtractCodecInfo::Visit(const ClientAPI::StreamInfoComposite& stream)
{
    for (const SP<const ClientAPI::StreamInfoBase>& part : stream.GetParts()) {
        if (part)
            part->Accept(*this);
    }
}

// With indexed keys a key K and index 2 give "K_2"; otherwise K is used as it stands, and the next
// stream of that type replaces the value.
void ExtractCodecInfo::AddStatParameter(const std::string& key, unsigned index, const std::string& value)
{
    m_params[m_indexed ? (boost::format("%1%_%2%") % key % index).str() : key] = value;
}

} // namespace Fillers
} // namespace Tracking
} // namespace Brenic
