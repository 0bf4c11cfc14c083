/*
 * Takes a snapshot of an item through its interface and answers questions about it: which preset
 * applies, whether it can be converted, and how large its picture is shown. The constructor fills
 * m_d once from another item's getters, and the member functions here read from that data. The
 * selection checks accept any implementation of the interface, while the frame size works on the
 * snapshot.
 */
#include "engine/TranscoderDataItemInfo.h"

#include "media/StreamInfoVideo.h"

#include <cmath>

namespace Brenic {

// Copies field by field, so a new field in m_d also needs a line here or it keeps its default in
// every snapshot made this way. The three presets are taken separately, which lets GetPreset
// choose between them afterwards.
TranscoderDataItemInfo::TranscoderDataItemInfo(const ITranscoderDataItemInfo& other)
{
    m_d.uid = other.GetUid();
    m_d.title = other.GetTitle();
    m_d.status = other.GetStatus();
    m_d.progress = other.GetProgress();
    m_d.selected = other.IsSelected();
    m_d.generalPreset = other.GetGeneralPreset();
    m_d.individualPreset = other.GetIndividualPreset();
    m_d.customizedPreset = other.GetCustomizedPreset();
    m_d.metadata = other.GetSourceMetadata();
    m_d.metadataList = other.GetSourceMetadataList();
    m_d.sourcePath = other.GetSourcePath();
    m_d.isDvd = other.IsDVD();
    m_d.destinationDir = other.GetDestinationDirectoryPath();
    m_d.destinationFile = other.GetDestinationFilePath();
    m_d.error = other.GetProcessingError();
    m_d.subtitleEncoding = other.GetSubtitleEncoding();
    m_d.externalSubtitles = other.GetExternalSubtitleFiles();
    m_d.videoEffects = other.GetVideoEffectList();
    m_d.audioEffects = other.GetAudioEffectList();
    m_d.globalEffects = other.GetGlobalEffectList();
    m_d.captions = other.GetCaptionsSettings();
    m_d.watermark = other.GetWatermarkFile();
    m_d.lastUsedEffect = other.GetLastUsedEffectId();
    m_d.videoStreams = other.GetVideoStreamList();
    m_d.audioStreams = other.GetAudioStreamList();
    m_d.subtitleStreams = other.GetSubtitleStreamList();
    m_d.enabledVideo = other.GetEnabledVideoStreams();
    m_d.enabledAudio = other.GetEnabledAudioStreams();
    m_d.enabledSubtitles = other.GetEnabledSubtitleStreams();
    m_d.features = other.GetTranscodingFeatures();
    m_d.lastUsedFeatures = other.GetLastUsedTranscodingFeatures();
    m_d.copiedStreams = other.GetCopiedStreams();
    m_d.autoConvert = other.IsAutoConvertation();
}

// The most specific preset wins: customized, then individual, then general. The result is null
// when none is set, so callers have to test it.
SP<const Conf::IPreset> TranscoderDataItemInfo::GetPreset() const
{
    if (m_d.customizedPreset)
        return m_d.customizedPreset;
    if (m_d.individualPreset)
        return m_d.individualPreset;
    return m_d.generalPreset;
}

// An item with just the single metadata object still gives a list of one, so callers can loop
// without a special case.
std::vector<SP<const ClientAPI::MediaSourceInfo>> TranscoderDataItemInfo::GetSourceMetadataList() const
{
    if (!m_d.metadataList.empty())
        return m_d.metadataList;
    if (m_d.metadata)
        return {m_d.metadata};
    return {};
}

bool HasValidMetadata(const ITranscoderDataItemInfo& item)
{
    if (item.GetUid().empty() || !item.GetSourceMetadata())
        return false;
    const auto status = item.GetStatus();
    return status != ITranscoderDataItemInfo::STATUS_ANALYSING &&
           status != ITranscoderDataItemInfo::STATUS_CANNOT_OPEN &&
           status != ITranscoderDataItemInfo::STATUS_DAMAGED &&
           status != ITranscoderDataItemInfo::STATUS_COPY_PROTECTED;
}

// A finished or failed item stays selectable as long as its metadata is valid; just a running
// conversion rules it out here.
bool CanBeSelectedForTranscoding(const ITranscoderDataItemInfo& item)
{
    return HasValidMetadata(item) && item.GetStatus() != ITranscoderDataItemInfo::STATUS_CONVERTING;
}

// Uses the first enabled video stream with a positive size and gives (0, 0) when there is none. A
// 720x480 stream with sample aspect 32:27 is 853.33 wide, rounded to 853x480; rotated by 90 it
// becomes 480x853.
std::pair<int, int> GetBoundingVideoFrameSize(const TranscoderDataItemInfo& item)
{
    const auto streams = item.GetEnabledVideoStreams();
    for (const auto& s : streams) {
        const auto* video = dynamic_cast<const ClientAPI::StreamInfoVideo*>(s.get());
        if (!video || video->GetWidth() <= 0 || video->GetHeight() <= 0)
            continue;
        double w = video->GetWidth();
        const Core::Ratio sar = video->GetSampleAspect();
        // An unset sample aspect counts as square pixels, which also avoids dividing by zero.
        if (sar.num > 0 && sar.den > 0)
            w = w * double(sar.num) / double(sar.den);
        int width = int(std::lround(w)), height = video->GetHeight();
        // The swap follows the aspect correction, because the sample aspect applies to the stored
        // width. A rotation of 180 keeps the size.
        const int rotation = video->GetRotation();
        if (rotation == 90 || rotation == 270)
            std::swap(width, height);
        return {width, height};
    }
    return {0, 0};
}

} // namespace Brenic
