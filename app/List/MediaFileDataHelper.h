// The data object of one row of the media file list: answers the item-data roles of one item from
// its own copy of the engine's record and applies the row's edits through the engine model.
// GUI thread only; not a QObject.
#pragma once

#include "proc/TranscodingErrors.h"

#include "List/MediaFileItemRole.h"
#include "core/RefCount.h"
#include "engine/TranscoderDataItemInfo.h"
#include "presets/PresetStorage.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <map>
#include <utility>
#include <string>

namespace Brenic {

class TranscoderModel;

class MediaFileDataHelper {
public:
    // For a non-empty uid the record is read at once.
    MediaFileDataHelper(const std::string& uid, TranscoderModel& model,
                        SP<const ClientAPI::PresetStorage> presetStorage);

    // Re-reads the record (nothing for an empty uid). Caches are kept.
    void Update();

    // The answer for one role; invalid for roles this object does not answer. Never throws: a
    // role whose computation fails answers invalid and the failure is logged once per item.
    QVariant GetData(int role) const;
    // Applies an edit; the result is what the list model's setData answers. Never throws (a
    // failure gives false and is logged once per item).
    bool SetData(int role, const QVariant& value);

    const std::string& GetUid() const { return m_uid; }

    // The container id (not its display name) of the item's preset; empty without a valid
    // record or preset. For deciding on image, GIF or audio output.
    std::string GetContainerId() const;
    // The input has video streams and every one of them is an attached picture.
    bool HasOnlyCoverArt() const;
    // The error a conversion of the ready item into its output would stop with at its start, known
    // from the input's streams and the output's kind; TE_NO_ERROR when none is known.
    Proc::TranscodingErrors GetKnownConversionError() const;

    // The thumbnail of the source's preview children (RGBA8888): an image over the source's own
    // bytes (no copy; it keeps the source alive), null unless the buffer holds the whole picture.
    static QImage MakeThumbnail(const SP<const ClientAPI::MediaSourceInfo>& source);
    // Lower and upper output size in bytes for a pair of bitrates (bit/s) over a duration
    // (microseconds); 0 for negative or unknown values.
    static SizePair ComputeOutputSize(const std::pair<long long, long long>& bitrates, int64_t durationUs);

    // The role dispatch itself; these let failures through (std::exception from inconsistent
    // records and contract violations), GetData/SetData catch them.
    QVariant GetDataUnchecked(int role) const;
    bool SetDataUnchecked(int role, const QVariant& value);

private:
    bool HasValidRecord() const;

    // Roles answered from the record.
    QVariant GetTitle() const;
    QVariant GetDuration() const;
    QVariant GetInputSize() const;
    QVariant GetPreviewType() const;
    QVariant GetPreview() const;
    QVariant HasVideoEffects() const;
    QVariant HasAudioEffects() const;
    QVariant GetStatus() const;
    QVariant GetProgress() const;
    QVariant GetAcceleration() const;
    QVariant GetOutputSize() const;
    QVariant IsOutputSizeAdjustable() const;
    QVariant GetSelection() const;
    QVariant GetBitrateQuality() const;
    QVariant IsSelectable() const;
    QVariant GetPresetName() const;
    QVariant GetGeneralPresetName() const;
    QVariant GetErrorMessage() const;
    QVariant GetInputFormat() const;
    QVariant GetAutoConversion() const;
    QVariant GetProcessingError() const;
    QVariant HasLowVolume() const;
    QVariant GetOutputFileName() const;
    QVariant GetSubtitleEncoding() const;
    QVariant GetLastUsedEffectId() const;

    bool SetOutputFileName(const QVariant& value);
    bool SetSubtitleEncoding(const QVariant& value);
    bool SetLastUsedEffect(const QVariant& value);
    bool FlushLocaleCaches();

    // Streams: labels, maps, selection, main streams and limits.
    void ReadStreams() const;
    QVariant GetVideoStreamList() const;
    QVariant GetAudioStreamList() const;
    QVariant GetSubtitleStreamList() const;
    QVariant GetSelectedVideoStream() const;
    QVariant GetSelectedAudioStreams() const;
    QVariant GetSelectedSubtitleStream() const;
    QVariant GetMainStreamOfType(int mediaType) const;
    QVariant GetStreamLimit(const std::string& limitTag) const;
    bool SetSelectedVideoStream(const QVariant& value);
    bool SetSelectedAudioStream(const QVariant& value);
    bool SetSelectedSubtitleStream(const QVariant& value);
    void ShowNoStreamsError() const;

    // Role 283.
    QVariant GetOutputStreamInfo() const;

    // The "Add Subtitle..." command: lets the user pick subtitle files for the item.
    void AddExternalSubtitles();

    void LogFailureOnce(const char* what, int role, const std::exception& e) const;

    std::string m_uid;
    TranscoderModel& m_model;
    TranscoderDataItemInfo m_record;
    SP<const ClientAPI::PresetStorage> m_presetStorage;

    QString m_lastSubtitlesFile;
    mutable QStringList m_videoLabels;
    mutable QStringList m_audioLabels;
    mutable QStringList m_subtitleLabels;
    mutable std::map<int, int> m_videoMap;
    mutable std::map<int, int> m_audioMap;
    mutable std::map<int, int> m_subtitleMap;
    mutable QVariant m_selectedVideo;
    mutable QVariant m_selectedSubtitle;
    // The "none" entries' positions; meaningful once the labels were built.
    mutable int m_noVideoIndex = 0;
    mutable int m_noAudioIndex = 0;
    mutable int m_noSubtitlesIndex = 0;
    mutable QImage m_thumbnail;
    // The source the thumbnail was made from; a new analysis result gets a new thumbnail.
    mutable SP<const ClientAPI::MediaSourceInfo> m_thumbnailSource;
    mutable bool m_failureLogged = false;
    // The quality level of m_record, computed on first use.
    mutable QVariant m_qualityLevel;
};

} // namespace Brenic
