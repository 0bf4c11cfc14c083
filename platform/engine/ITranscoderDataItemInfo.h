// The read-only view of one conversion item: source, analysis result, choices and state.
#pragma once

#include "core/Property.h"
#include "core/ioPath.h"
#include "engine/TranscodingProgress.h"
#include "media/MediaSourceInfo.h"
#include "media/StreamInfoBase.h"
#include "presets/IPreset.h"
#include "proc/TranscodingErrors.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Brenic {

class ITranscoderDataItemInfo {
public:
    enum Statuses {
        STATUS_ANALYSING = 0,
        STATUS_READY = 1,
        STATUS_CONVERTING = 2,
        STATUS_FINISHED = 3,
        STATUS_FINISHED_WITH_WARNINGS = 4,  // finished; the worker reported warnings
        STATUS_FAILED = 5,
        STATUS_CANNOT_OPEN = 6,
        STATUS_DAMAGED = 7,                 // opens, but nothing in it can be decoded (damaged, DRM)
        STATUS_COPY_PROTECTED = 8,
        STATUS_EXPORTING = 9,
        STATUS_EXPORT_FAILED = 10,
        STATUS_EXPORT_FAILED_ITUNES = 11,
        STATUS_EXPORT_FAILED_SENDLOFT = 12,
        STATUS_EXPORT_FAILED_PLATTERWORK = 13,
        STATUS_ATTENTION_AUDIO_CUT = 14,
    };

    enum TranscodingFeatures {
        FEATURE_NONE = 0,
        FEATURE_RAPIDCOPY = 1,
        FEATURE_INTEL_HARDWARE = 2,
        FEATURE_INTEL_SOFTWARE = 3,
        FEATURE_CUDA = 4,
        FEATURE_NVENC = 5,
    };

    using EffectList = ClientAPI::EffectList;

    virtual ~ITranscoderDataItemInfo() = default;

    // Empty for an item the model does not hold.
    virtual std::string GetUid() const = 0;
    virtual std::string GetTitle() const = 0;
    virtual Statuses GetStatus() const = 0;
    virtual Progress GetProgress() const = 0;
    virtual bool IsSelected() const = 0;

    // The preset the item converts with: the customised one, else its own, else the general.
    virtual SP<const Conf::IPreset> GetPreset() const = 0;
    virtual SP<const Conf::IPreset> GetGeneralPreset() const = 0;
    // Null when the item has no preset of its own.
    virtual SP<const Conf::IPreset> GetIndividualPreset() const = 0;
    // Null when the item's preset was not customised.
    virtual SP<const Conf::IPreset> GetCustomizedPreset() const = 0;

    // Null until the analysis finished.
    virtual SP<const ClientAPI::MediaSourceInfo> GetSourceMetadata() const = 0;
    // The joined item: every part's information in list order; otherwise the item's own.
    virtual std::vector<SP<const ClientAPI::MediaSourceInfo>> GetSourceMetadataList() const = 0;
    virtual ioPath GetSourcePath() const = 0;
    virtual bool IsDVD() const = 0;

    virtual ioPath GetDestinationDirectoryPath() const = 0;
    virtual ioPath GetDestinationFilePath() const = 0;
    virtual Proc::ProcessingError GetProcessingError() const = 0;
    virtual Proc::TranscodingErrors GetErrorCode() const = 0;

    virtual std::string GetSubtitleEncoding() const = 0;
    virtual PathList GetExternalSubtitleFiles() const = 0;
    virtual EffectList GetVideoEffectList() const = 0;
    virtual EffectList GetAudioEffectList() const = 0;
    virtual EffectList GetGlobalEffectList() const = 0;
    // Named "$$GUI_EFFECT_CAPTIONS$$" when set; an empty property when none.
    virtual Core::Property GetCaptionsSettings() const = 0;
    virtual ioPath GetWatermarkFile() const = 0;
    virtual std::string GetLastUsedEffectId() const = 0;

    virtual ClientAPI::ConstStreamInfoList GetVideoStreamList() const = 0;
    virtual ClientAPI::ConstStreamInfoList GetAudioStreamList() const = 0;
    virtual ClientAPI::ConstStreamInfoList GetSubtitleStreamList() const = 0;
    virtual ClientAPI::ConstStreamInfoList GetEnabledVideoStreams() const = 0;
    virtual ClientAPI::ConstStreamInfoList GetEnabledAudioStreams() const = 0;
    virtual ClientAPI::ConstStreamInfoList GetEnabledSubtitleStreams() const = 0;

    // The feature the item would use now, and the one its last conversion used.
    virtual TranscodingFeatures GetTranscodingFeatures() const = 0;
    virtual TranscodingFeatures GetLastUsedTranscodingFeatures() const = 0;
    // The source streams (by index in the file) that the fast lossless mode copies as they are,
    // with their bit rates (bit/s, 0 when unknown); empty when it is off or copies nothing.
    virtual std::map<int, int64_t> GetCopiedStreams() const { return {}; }
    // Items that convert themselves (watch folder) take no effects.
    virtual bool IsAutoConvertation() const = 0;
};

} // namespace Brenic
