/*
 * Compares the bitrate an item's preset gives its main output stream with the one chosen from the
 * source, and turns the ratio into a level from 1 to 5. GetOutputBitratePlan picks the stream and
 * works out its bitrate through StreamBitrate, with automatic mode forced and, unless the stream
 * is copied, again as the preset stands. It then asks GetCodecBitrateBounds for the permitted
 * range. The level functions need just presetBitrate and automaticBitrate from that plan. Nothing
 * is cached here, so a changed preset or stream choice shows up on the next call.
 */
#include "engine/ItemQuality.h"

#include "engine/ItemOutputBitrate.h"
#include "engine/TranscoderModel.h"
#include "presets/BitrateRange.h"
#include "presets/DataHelper.h"
#include "presets/FakeConstraintConsumer.h"
#include "presets/IFormatCodec.h"
#include "presets/IPreset.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace Brenic {

namespace {

// Any type other than audio selects the video key.
const std::string& CodecKey(const std::string& streamType)
{
    return streamType == Conf::IPreset::STREAM_TYPE_AUDIO ? Conf::IPreset::KEY_FILTER_AUDIO_CODEC
                                                          : Conf::IPreset::KEY_FILTER_VIDEO_CODEC;
}

// The upper bitrate the preset gives the stream at index, with the bitrate chosen from the
// source when automatic is set.
long long StreamBitrate(const Conf::IPreset& preset, const OutputBitratePlan& plan, bool automatic)
{
    Core::Property stream = preset.GetStream(size_t(plan.streamIndex));
    if (automatic) {
        Core::Property* codec = stream.FindChild(CodecKey(plan.streamType));
        // A stream without a codec node is left as it is, so both modes then give the same
        // bitrate.
        if (codec && codec->IsNode())
            codec->SetChildT(Conf::IFormatCodec::TAG_BITRATE_MODE, Conf::IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO);
    }
    return ClientAPI::CalculateBitrateRangeStream(plan.source, preset.GetDescription(), stream).second;
}

} // namespace

std::pair<long long, long long> GetCodecBitrateBounds(const std::string& codecKey, const std::string& codecId,
                                                      const std::string& streamType, long long presetBitrate)
{
    // Both start at the opposite extreme, so the first allowed value replaces them and the order
    // of the values does not matter.
    long long minimum = std::numeric_limits<long long>::max();
    long long maximum = 0;
    const SP<const Conf::IDataHelper> helper = Conf::CreateDataHelper(codecKey, codecId);
    const auto constraints = helper->GetConstraints();
    const auto it = constraints.find(Conf::IFormatCodec::TAG_BITRATE);
    bool found = false;
    if (it != constraints.end() && it->second) {
        SP<Conf::FakeConstraintConsumer> consumer = Conf::FakeConstraintConsumer::Create();
        it->second->Accept(*consumer);
        for (const Core::Property& value : consumer->GetValues().GetChildren()) {
            if (!value.IsInt64())
                continue;
            found = true;
            minimum = std::min<long long>(minimum, value.GetInt64());
            maximum = std::max<long long>(maximum, value.GetInt64());
        }
    }
    // A single allowed value leaves no range to choose from: a codec that permits just 128000 for
    // audio ends up with 64000 to 320000.
    if (!found || maximum <= minimum) {
        const bool audio = streamType == Conf::IPreset::STREAM_TYPE_AUDIO;
        minimum = audio ? kMinAudioBitrate : kMinVideoBitrate;
        maximum = audio ? kMaxAudioBitrate : kMaxVideoBitrate;
    }
    // The cap can lower the maximum but never raise it. A preset at 80000000 gives a cap of
    // 96000000, so a codec range reaching 120000000 stops at 96000000, while the built-in video
    // maximum stays 65000000.
    const long long cap = presetBitrate <= kMaxVideoBitrate ? kMaxVideoBitrate : (long long)(presetBitrate * 1.2);
    return {minimum, std::min(maximum, cap)};
}

OutputBitratePlan GetOutputBitratePlan(const TranscoderDataItemInfo& item)
{
    OutputBitratePlan plan;
    const SP<const Conf::IPreset> preset = item.GetPreset();
    if (item.GetUid().empty() || !preset)
        return plan;

    const ClientAPI::ConstStreamInfoList video = item.GetEnabledVideoStreams();
    const ClientAPI::ConstStreamInfoList audio = item.GetEnabledAudioStreams();
    const std::vector<int> videoIndexes = preset->GetStreamIndexes(Conf::IPreset::STREAM_TYPE_VIDEO);
    const std::vector<int> audioIndexes = preset->GetStreamIndexes(Conf::IPreset::STREAM_TYPE_AUDIO);
    // Video needs both an enabled source stream and a description in the preset; an item with a
    // picture but an audio-only preset is therefore sized by its sound.
    if (!video.empty() && !videoIndexes.empty()) {
        plan.streamIndex = videoIndexes.front();
        plan.streamType = Conf::IPreset::STREAM_TYPE_VIDEO;
        plan.source = video.front();
    } else if (!audio.empty() && !audioIndexes.empty()) {
        plan.streamIndex = audioIndexes.front();
        plan.streamType = Conf::IPreset::STREAM_TYPE_AUDIO;
        plan.source = audio.front();
    }
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    if (plan.streamIndex < 0 || size_t(plan.streamIndex) >= preset->GetStreamCount()) {
        plan.streamIndex = -1;
        return plan;
    }

    const Core::Property stream = preset->GetStream(size_t(plan.streamIndex));
    const Core::Property* codec = stream.FindChild(CodecKey(plan.streamType));
    plan.bitrateModeSupported = codec && codec->FindChild(Conf::IFormatCodec::TAG_BITRATE_MODE) != nullptr;
    plan.automaticBitrate = StreamBitrate(*preset, plan, true);
    // A copied stream is written at its own bit rate, and the whole output's estimate counts it
    // so: the size chosen from here then leaves the other streams what that estimate gives them.
    const long long copied = GetCopiedStreamBitrate(item, plan.source);
    plan.presetBitrate = copied > 0 ? copied : StreamBitrate(*preset, plan, false);

    const Core::Property* codecId = codec ? codec->FindChild(Conf::IFormatCodec::TAG_CODEC_ID) : nullptr;
    // Needs presetBitrate to be set already, because the upper bound depends on it.
    const auto bounds = GetCodecBitrateBounds(CodecKey(plan.streamType),
                                              codecId && codecId->IsString() ? codecId->GetString() : std::string(),
                                              plan.streamType, plan.presetBitrate);
    plan.minimumBitrate = bounds.first;
    plan.maximumBitrate = bounds.second;
    // An automatic rate on a bound would leave no room on one side of ratio 1. With bounds 64000
    // and 320000, an automatic rate of 320000 becomes 192000, so choosing the maximum gives 1.67
    // and level 4 instead of stopping at level 3.
    if (plan.automaticBitrate == plan.minimumBitrate || plan.automaticBitrate == plan.maximumBitrate)
        plan.automaticBitrate = (plan.minimumBitrate + plan.maximumBitrate) / 2;
    return plan;
}

int GetItemQualityLevel(TranscoderModel& model, const std::string& uid)
{
    return GetItemQualityLevel(model.GetItem(uid));
}

// An item without a sized stream keeps the plan's automatic bitrate of 0, which is what yields -1.
int GetItemQualityLevel(const TranscoderDataItemInfo& item)
{
    const OutputBitratePlan plan = GetOutputBitratePlan(item);
    return QualityLevelForBitrates(plan.presetBitrate, plan.automaticBitrate);
}

int QualityLevelForBitrates(long long selected, long long automatic)
{
    if (automatic <= 0)
        return -1;
    const double ratio = double(selected) / double(automatic);
    // Each limit belongs to the lower level: 96000 against 192000 is exactly 0.5 and gives 2, and
    // equal bitrates give 3.
    if (ratio <= 0.25)
        return 1;
    if (ratio <= 0.5)
        return 2;
    if (ratio <= 1.0)
        return 3;
    if (ratio <= 2.0)
        return 4;
    return 5;
}

QString GetQualityLevelName(int level)
{
    // The texts keep the output size popup's translation context, where the user meets them first.
    switch (level) {
    case 1: return QCoreApplication::translate("OutputSizeSlider", "Low");
    case 2: return QCoreApplication::translate("OutputSizeSlider", "Normal");
    case 3: return QCoreApplication::translate("OutputSizeSlider", "Good");
    case 4: return QCoreApplication::translate("OutputSizeSlider", "High");
    case 5: return QCoreApplication::translate("OutputSizeSlider", "Best");
    default: return QCoreApplication::translate("OutputSizeSlider", "Undefined");
    }
}

} // namespace Brenic
