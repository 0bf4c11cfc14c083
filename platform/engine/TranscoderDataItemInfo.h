// The copy of one item's record that the model hands out. Cheap to copy: the analysis result and
// the streams are shared, immutable.
#pragma once

#include "engine/ITranscoderDataItemInfo.h"

#include <utility>

namespace Brenic {

class TranscoderModel;

class TranscoderDataItemInfo : public ITranscoderDataItemInfo {
public:
    // The record of an item that is not held: empty uid.
    TranscoderDataItemInfo() = default;
    // Reads everything through the other record's virtual getters.
    explicit TranscoderDataItemInfo(const ITranscoderDataItemInfo& other);
    TranscoderDataItemInfo(const TranscoderDataItemInfo&) = default;
    TranscoderDataItemInfo(TranscoderDataItemInfo&&) = default;
    TranscoderDataItemInfo& operator=(const TranscoderDataItemInfo&) = default;
    TranscoderDataItemInfo& operator=(TranscoderDataItemInfo&&) = default;

    std::string GetUid() const override { return m_d.uid; }
    std::string GetTitle() const override { return m_d.title; }
    Statuses GetStatus() const override { return m_d.status; }
    Progress GetProgress() const override { return m_d.progress; }
    bool IsSelected() const override { return m_d.selected; }
    SP<const Conf::IPreset> GetPreset() const override;
    SP<const Conf::IPreset> GetGeneralPreset() const override { return m_d.generalPreset; }
    SP<const Conf::IPreset> GetIndividualPreset() const override { return m_d.individualPreset; }
    SP<const Conf::IPreset> GetCustomizedPreset() const override { return m_d.customizedPreset; }
    SP<const ClientAPI::MediaSourceInfo> GetSourceMetadata() const override { return m_d.metadata; }
    std::vector<SP<const ClientAPI::MediaSourceInfo>> GetSourceMetadataList() const override;
    ioPath GetSourcePath() const override { return m_d.sourcePath; }
    bool IsDVD() const override { return m_d.isDvd; }
    ioPath GetDestinationDirectoryPath() const override { return m_d.destinationDir; }
    ioPath GetDestinationFilePath() const override { return m_d.destinationFile; }
    Proc::ProcessingError GetProcessingError() const override { return m_d.error; }
    Proc::TranscodingErrors GetErrorCode() const override { return m_d.error.GetErrorCode(); }
    std::string GetSubtitleEncoding() const override { return m_d.subtitleEncoding; }
    PathList GetExternalSubtitleFiles() const override { return m_d.externalSubtitles; }
    EffectList GetVideoEffectList() const override { return m_d.videoEffects; }
    EffectList GetAudioEffectList() const override { return m_d.audioEffects; }
    EffectList GetGlobalEffectList() const override { return m_d.globalEffects; }
    Core::Property GetCaptionsSettings() const override { return m_d.captions; }
    ioPath GetWatermarkFile() const override { return m_d.watermark; }
    std::string GetLastUsedEffectId() const override { return m_d.lastUsedEffect; }
    ClientAPI::ConstStreamInfoList GetVideoStreamList() const override { return m_d.videoStreams; }
    ClientAPI::ConstStreamInfoList GetAudioStreamList() const override { return m_d.audioStreams; }
    ClientAPI::ConstStreamInfoList GetSubtitleStreamList() const override { return m_d.subtitleStreams; }
    ClientAPI::ConstStreamInfoList GetEnabledVideoStreams() const override { return m_d.enabledVideo; }
    ClientAPI::ConstStreamInfoList GetEnabledAudioStreams() const override { return m_d.enabledAudio; }
    ClientAPI::ConstStreamInfoList GetEnabledSubtitleStreams() const override { return m_d.enabledSubtitles; }
    TranscodingFeatures GetTranscodingFeatures() const override { return m_d.features; }
    TranscodingFeatures GetLastUsedTranscodingFeatures() const override { return m_d.lastUsedFeatures; }
    std::map<int, int64_t> GetCopiedStreams() const override { return m_d.copiedStreams; }
    bool IsAutoConvertation() const override { return m_d.autoConvert; }

    // Output name chosen by the user (no folder, no extension); empty for the source's name.
    const std::string& GetOutputName() const { return m_d.outputName; }

    // The record of join mode's one output (made by the model from its parts), and the bit rate
    // (lower, upper) that output is expected to have over the parts' time: (0, 0) when the join
    // cannot be made as chosen.
    bool IsJoinedOutput() const { return m_d.joined; }
    std::pair<long long, long long> GetJoinedOutputBitrate() const { return m_d.joinedBitrate; }

private:
    friend class TranscoderModel;

    struct Data {
        std::string uid;
        std::string title;
        Statuses status = STATUS_ANALYSING;
        Progress progress;
        bool selected = true;
        SP<const Conf::IPreset> generalPreset;
        SP<const Conf::IPreset> individualPreset;
        SP<const Conf::IPreset> customizedPreset;
        SP<const ClientAPI::MediaSourceInfo> metadata;
        std::vector<SP<const ClientAPI::MediaSourceInfo>> metadataList;  // joined item only
        ioPath sourcePath;
        bool isDvd = false;
        ioPath destinationDir;
        bool ownDestinationDir = false;   // set per item, not following the list's folder
        ioPath destinationFile;
        std::string outputName;
        Proc::ProcessingError error;
        std::string subtitleEncoding;
        PathList externalSubtitles;
        EffectList videoEffects;
        EffectList audioEffects;
        EffectList globalEffects;
        Core::Property captions;
        ioPath watermark;
        std::string lastUsedEffect;
        ClientAPI::ConstStreamInfoList videoStreams, audioStreams, subtitleStreams;
        ClientAPI::ConstStreamInfoList enabledVideo, enabledAudio, enabledSubtitles;
        TranscodingFeatures features = FEATURE_NONE;
        TranscodingFeatures lastUsedFeatures = FEATURE_NONE;
        std::vector<TranscodingFeatures> capabilities;  // features the item may use
        std::map<int, int64_t> copiedStreams;           // source streams the lossless mode copies, bit rates
        bool autoConvert = false;
        bool joined = false;
        std::pair<long long, long long> joinedBitrate{0, 0};
    };
    Data m_d;
};

// The item's media information is known (analysis done and the file usable).
bool HasValidMetadata(const ITranscoderDataItemInfo& item);
// The item may be converted: analysed and not failed to open.
bool CanBeSelectedForTranscoding(const ITranscoderDataItemInfo& item);
// Width and height of the item's first enabled video stream as displayed (after the sample
// aspect and the rotation); 0 x 0 without video.
std::pair<int, int> GetBoundingVideoFrameSize(const TranscoderDataItemInfo& item);

} // namespace Brenic
