// The item-data roles of the media file list, shared by the list model, the row delegate and the
// row widgets, with the value types some of them carry.
#pragma once

#include "Application/StdMetaTypes.h"
#include "engine/ITranscoderDataItemInfo.h"
#include "proc/TranscodingErrors.h"

#include <QMetaType>
#include <QPair>
#include <QVariant>
#include <Qt>

namespace Brenic {

enum MediaFileItemRole {
    ItemUidRole = Qt::UserRole + 1,  // 257
    ItemStateRole,                   // 258
    TitleRole,
    DurationRole,
    InputSizeRole,
    PreviewTypeRole,
    PreviewRole,
    HasVideoEffectsRole,
    HasAudioEffectsRole,
    StatusRole,                      // 266
    ProgressRole,
    AccelerationRole,
    OutputSizeRole,
    OutputSizeAdjustableRole,        // 270
    SelectionRole,
    BitrateQualityRole,
    SelectableRole,
    PresetNameRole,
    GeneralPresetNameRole,
    SelectedCountRole,               // 276
    VideoStreamListRole,
    AudioStreamListRole,
    SubtitleStreamListRole,
    ErrorMessageRole,                // 280
    InputFormatRole,
    AutoConversionRole,
    OutputStreamInfoRole,
    ProcessingErrorRole,
    LowVolumeRole,
    OutputFileNameRole,              // 286
    SelectedVideoStreamRole,
    SelectedAudioStreamsRole,
    NoVideoStreamIndexRole,
    NoAudioStreamIndexRole,          // 290
    AudioStreamLimitRole,
    MainAudioStreamRole,
    VideoStreamLimitRole,
    MainVideoStreamRole,
    SelectedSubtitleStreamRole,      // 295
    SubtitleEncodingRole,
    LastUsedEffectRole,
    RejectChangesRole,               // 298
};
static_assert(RejectChangesRole == Qt::UserRole + 42, "the role numbers are fixed");

enum MediaFileItemStates {
    ItemStateNormal = 1,        // any row outside join mode
    ItemStateJoinedOutput = 2,  // row 0 in join mode
    ItemStateJoinedInput = 3,   // the inputs' rows in join mode
};

enum MediaFileItemPreviewType {
    PreviewTypeNone = 0,
    PreviewTypeVideo = 1,
    PreviewTypeAudio = 2,
    PreviewTypeUnknown = 3,
    PreviewTypeThumbnail = 4,
};

// Lower and upper estimate of the output size in bytes.
using SizePair = QPair<quint64, quint64>;

} // namespace Brenic

Q_DECLARE_METATYPE(Brenic::MediaFileItemStates)
Q_DECLARE_METATYPE(Brenic::MediaFileItemPreviewType)
// The value types of the engine's that some roles carry.
Q_DECLARE_METATYPE(Brenic::ITranscoderDataItemInfo::Statuses)
Q_DECLARE_METATYPE(Brenic::ITranscoderDataItemInfo::TranscodingFeatures)
Q_DECLARE_METATYPE(Brenic::Proc::ProcessingError)

namespace Brenic {

// The row state an ItemStateRole value holds (a MediaFileItemStates or a plain number); 0 for none.
inline int StateOf(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<MediaFileItemStates>())
        return int(value.value<MediaFileItemStates>());
    bool ok = false;
    const int state = value.toInt(&ok);
    return ok ? state : 0;
}

} // namespace Brenic
