// The stream roles of the row data object: labels, selection, main streams, limits and the
// stream setters.
#include "List/MediaFileDataHelper.h"

#include "List/MediaFileStreams.h"
#include "List/OutputDescription.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "media/StreamInfoBase.h"
#include "presets/DataHelper.h"
#include "presets/IFormatCodec.h"
#include "presets/IFormatFile.h"
#include "presets/IPreset.h"
#include "widgets/StandardDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QVariantList>
#include <QVector>
#include <algorithm>

namespace Brenic {

namespace {

// Labels beyond the streams: "none" for video and audio; "none" and "Add Subtitle..." for subtitles.
constexpr int EXTRA_ENTRIES = 1;
constexpr int EXTRA_SUBTITLE_ENTRIES = 2;

// True when the label list no longer fits the stream count. Two audio streams and "No Audio" give
// three labels, and 2 equals 3 - 1, so nothing is rebuilt; labels not built yet give 2 against 0 -
// 1 and do. An item without streams of the kind never asks for a rebuild. Counts alone are
// compared, so swapped streams of equal number pass as current.
bool LabelsOutOfDate(const ClientAPI::ConstStreamInfoList& streams, const QStringList& labels, int extra)
{
    return !streams.empty() && int(streams.size()) != labels.size() - extra;
}

} // namespace

// Rebuilds the labels and index maps of all three kinds in one go, whichever list getter asked.
// The maps lead from a label's position to a stream index or to a special entry, and the stream
// setters depend on them.
void MediaFileDataHelper::ReadStreams() const
{
    const ClientAPI::ConstStreamInfoList video = m_record.GetVideoStreamList();
    const ClientAPI::ConstStreamInfoList audio = m_record.GetAudioStreamList();
    const ClientAPI::ConstStreamInfoList subtitles = m_record.GetSubtitleStreamList();

    // The labels need the source file's path, taken from the first video stream or else from the
    // first audio stream. With neither, the caches stay as they were.
    ioPath sourcePath;
    if (!video.empty())
        sourcePath = ClientAPI::GetSourceFilePath(video.front());
    if (sourcePath.empty() && !audio.empty())
        sourcePath = ClientAPI::GetSourceFilePath(audio.front());
    if (sourcePath.empty())
        return;

    MediaFileStreams::FillStreamList(sourcePath, audio, m_audioLabels, m_audioMap,
                                     &MediaFileStreams::GetLabelForAudioStream, QObject::tr("No Audio"),
                                     m_noAudioIndex);
    MediaFileStreams::FillStreamList(sourcePath, video, m_videoLabels, m_videoMap,
                                     &MediaFileStreams::GetLabelForVideoStream, QObject::tr("No Video"),
                                     m_noVideoIndex);
    MediaFileStreams::FillStreamList(sourcePath, subtitles, m_subtitleLabels, m_subtitleMap,
                                     &MediaFileStreams::GetLabelForSubtitleStream, QObject::tr("No Subtitles"),
                                     m_noSubtitlesIndex);
    // The key is the size before the append, which is the position the new label is about to take.
    // With two subtitle streams and "No Subtitles" the size is 3, so the entry becomes number 3 of
    // four labels, matching EXTRA_SUBTITLE_ENTRIES. Appending first would map a position past the
    // end.
    m_subtitleMap[m_subtitleLabels.size()] = MediaFileStreams::ADD_SUBTITLE_ENTRY;
    m_subtitleLabels.append(QObject::tr("Add Subtitle..."));
    // The cached selections are label positions and may not fit the new lists, so they are worked
    // out again on the next read.
    m_selectedVideo = QVariant();
    m_selectedSubtitle = QVariant();
}

QVariant MediaFileDataHelper::GetVideoStreamList() const
{
    if (LabelsOutOfDate(m_record.GetVideoStreamList(), m_videoLabels, EXTRA_ENTRIES))
        ReadStreams();
    return m_videoLabels;
}

QVariant MediaFileDataHelper::GetAudioStreamList() const
{
    if (LabelsOutOfDate(m_record.GetAudioStreamList(), m_audioLabels, EXTRA_ENTRIES))
        ReadStreams();
    return m_audioLabels;
}

QVariant MediaFileDataHelper::GetSubtitleStreamList() const
{
    if (LabelsOutOfDate(m_record.GetSubtitleStreamList(), m_subtitleLabels, EXTRA_SUBTITLE_ENTRIES))
        ReadStreams();
    return m_subtitleLabels;
}

// Computed on the first read and kept until ReadStreams or a setter drops it. The position passed
// for "No Video" is 0 until the labels are built; building them drops the cache, so an answer from
// before does not outlive them.
QVariant MediaFileDataHelper::GetSelectedVideoStream() const
{
    if (!m_selectedVideo.isValid())
        m_selectedVideo = MediaFileStreams::GetSelectedStream(m_record.GetVideoStreamList(),
                                                              m_record.GetEnabledVideoStreams(), m_noVideoIndex);
    return m_selectedVideo;
}

QVariant MediaFileDataHelper::GetSelectedSubtitleStream() const
{
    if (!m_selectedSubtitle.isValid())
        m_selectedSubtitle = MediaFileStreams::GetSelectedStream(
            m_record.GetSubtitleStreamList(), m_record.GetEnabledSubtitleStreams(), m_noSubtitlesIndex);
    return m_selectedSubtitle;
}

// Not cached, unlike the video and subtitle selections: each read looks up the enabled streams in
// the full list. No enabled stream gives an empty list, which is still a valid QVariant.
QVariant MediaFileDataHelper::GetSelectedAudioStreams() const
{
    const ClientAPI::ConstStreamInfoList streams = m_record.GetAudioStreamList();
    QVariantList selected;
    for (const SP<const ClientAPI::StreamInfoBase>& enabled : m_record.GetEnabledAudioStreams())
        selected.append(MediaFileStreams::FindStream(streams, enabled));
    return selected;
}

// Finds the first stream of the type whose source description carries the main flag as a true
// boolean. The result is its zero-based position in the stream list, carried as a long; other
// media types, or no flagged stream, give an invalid value.
QVariant MediaFileDataHelper::GetMainStreamOfType(int mediaType) const
{
    if (!m_record.GetSourceMetadata())
        return QVariant();
    ClientAPI::ConstStreamInfoList streams;
    if (mediaType == ClientAPI::MEDIA_TYPE_VIDEO)
        streams = m_record.GetVideoStreamList();
    else if (mediaType == ClientAPI::MEDIA_TYPE_AUDIO)
        streams = m_record.GetAudioStreamList();
    else
        return QVariant();
    for (size_t i = 0; i < streams.size(); ++i) {
        // A skipped entry still counts in i, so the position returned fits the unfiltered list.
        if (!streams[i] || streams[i]->GetMediaType() != mediaType)
            continue;
        const Core::Property description = MediaFileStreams::GetSourceDescription(streams[i]);
        const Core::Property* main = description.FindChild(Conf::IFormatCodec::TAG_MAIN_STREAM);
        if (main && main->IsBool() && main->GetBool())
            return QVariant::fromValue(long(i));
    }
    return QVariant();
}

QVariant MediaFileDataHelper::GetStreamLimit(const std::string& limitTag) const
{
    const SP<const Conf::IDataHelper> helper = Conf::CreateDataHelper(Conf::IPreset::KEY_FORMAT, GetContainerId());
    // Held in a local because the pointers found below lead into it.
    const Core::Property description = helper->GetDescription();
    const Core::Property* limits = description.FindChild(Conf::IFormatFile::TAG_LIMITS);
    const Core::Property* limit = limits ? limits->FindChild(limitTag) : nullptr;
    if (!limit || !limit->IsInt64())
        return QVariant();
    return qlonglong(limit->GetInt64());
}

// The value is a label position, not a stream index. An unknown position makes at() throw, which
// SetData turns into false, before the engine was called.
bool MediaFileDataHelper::SetSelectedVideoStream(const QVariant& value)
{
    if (!value.isValid())
        return false;
    // Dropped before anything can fail or return, so the next read follows the record even when
    // the edit is refused.
    m_selectedVideo = QVariant();
    m_selectedSubtitle = QVariant();
    const int mapped = m_videoMap.at(value.toInt());
    if (mapped == MediaFileStreams::ADD_SUBTITLE_ENTRY)
        return false;
    if (mapped == MediaFileStreams::NONE_ENTRY) {
        // An item must keep an audio or a video stream, so video can go off only while some audio
        // stream is enabled. SetSelectedAudioStream holds the same rule from the other side.
        if (m_record.GetEnabledAudioStreams().empty()) {
            ShowNoStreamsError();
            m_model.NotifyChangesRejected(m_uid);
            return false;
        }
        if (m_record.GetEnabledVideoStreams().empty())
            return false;
        m_model.DisableAllVideoStreamsForItem(m_uid);
        return true;
    }
    m_model.EnableVideoStreamForItem(m_uid, m_record.GetVideoStreamList().at(size_t(mapped)), true);
    return true;
}

bool MediaFileDataHelper::SetSelectedAudioStream(const QVariant& value)
{
    // Both maps are empty until the labels are built, and then no position could be resolved.
    if (!value.isValid() || (m_audioMap.empty() && m_videoMap.empty()))
        return false;
    // Written as QVector<int>; a list of ints is taken too. Any other value would read as an
    // empty selection and switch every audio stream off, so it is refused.
    QVector<int> indexes;
    if (value.userType() == qMetaTypeId<QVector<int>>()) {
        indexes = value.value<QVector<int>>();
    } else if (value.userType() == QMetaType::QVariantList) {
        for (const QVariant& index : value.toList())
            indexes.append(index.toInt());
    } else {
        return false;
    }
    // The size test comes first, so front() is not read from an empty list.
    if (indexes.size() == 1 && m_audioMap.at(indexes.front()) == MediaFileStreams::NONE_ENTRY &&
        m_record.GetEnabledVideoStreams().empty()) {
        ShowNoStreamsError();
        m_model.NotifyChangesRejected(m_uid);
        return false;
    }
    // The streams to enable, up to the first entry that is not a stream. Every lookup is made
    // before the engine is touched, so that a bad index leaves the item as it was.
    const ClientAPI::ConstStreamInfoList streams = m_record.GetAudioStreamList();
    ClientAPI::ConstStreamInfoList chosen;
    for (int index : indexes) {
        // If positions 0 and 1 map to streams and 2 to the "none" entry, the selection {0, 1}
        // collects both streams, while {0, 2, 1} stops at the second index and collects stream 0
        // alone.
        const int mapped = m_audioMap.at(index);
        if (mapped < 0)
            break;
        chosen.push_back(streams.at(size_t(mapped)));
    }
    // The switch-off must come first: it clears streams missing from the new selection, and after
    // the loop it would undo the streams just enabled.
    m_model.DisableAllAudioStreamsForItem(m_uid);
    for (const SP<const ClientAPI::StreamInfoBase>& stream : chosen)
        m_model.EnableAudioStreamForItem(m_uid, stream, true);
    return false;
}

// Subtitles may be switched off with no check on the other kinds, as they do not count towards the
// stream an output needs.
bool MediaFileDataHelper::SetSelectedSubtitleStream(const QVariant& value)
{
    if (!value.isValid())
        return false;
    m_selectedSubtitle = QVariant();
    const int mapped = m_subtitleMap.at(value.toInt());
    // This entry is a command and no selection, so the engine model is told of a rejected change
    // once the dialog is done, whether or not files were picked.
    if (mapped == MediaFileStreams::ADD_SUBTITLE_ENTRY) {
        AddExternalSubtitles();
        m_model.NotifyChangesRejected(m_uid);
        return true;
    }
    if (mapped == MediaFileStreams::NONE_ENTRY) {
        if (m_record.GetEnabledSubtitleStreams().empty())
            return false;
        m_model.DisableSubtitlesForItem(m_uid);
        return true;
    }
    m_model.SetSubtitlesStreamForItem(m_uid, m_record.GetSubtitleStreamList().at(size_t(mapped)));
    return true;
}

void MediaFileDataHelper::ShowNoStreamsError() const
{
    App::AlertBox::Exec(1, QString(), QObject::tr("Conversion error (no streams selected)"), QMessageBox::NoButton,
                        nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}

// Splits the picked files into those the item already carries and new ones. If a.srt is known as
// stream 1 and b.srt is new, b.srt is handed to the engine and stream 1 becomes the selection.
void MediaFileDataHelper::AddExternalSubtitles()
{
    // The dialog opens where this item's subtitles were picked last, else beside its source.
    QString start = m_lastSubtitlesFile;
    if (start.isEmpty()) {
        start = m_record.GetSourcePath().ToQString();
        if (m_record.IsDVD())
            start.remove("dvd://");
    }
    // The start path names a file, so its parent is what the dialog opens: /films/a.mkv gives
    // /films. If cdUp() fails because there is no such parent, the path itself is used.
    QDir above(start);
    const QString folder = above.cdUp() ? above.path() : start;
    QString selectedFilter = QObject::tr("Subtitle files (*.srt *.ass *.ssa)");
    // The dialog belongs to the window the user is in: the editor's subtitles page asks from the
    // player window, which stands over the main window; a window manager keeps a dialog just above
    // its owner, so one owned by the main window opened behind the player and blocked it unseen.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) {
        QWidget* active = QApplication::activeWindow();
        if (active && active->windowType() != Qt::Popup)
            owner = active;
    }
    App::Application* app = App::Application::Instance();
    // Without an application object the owner stays null and the dialog has no parent.
    if (!owner && app)
        owner = app->GetMainWindow();
    const QStringList picked = Gui::StandardDialogs::getOpenFileNames(
        owner, QObject::tr("Select subtitles file"), QFileInfo(folder).absoluteFilePath(),
        QObject::tr("Subtitle files (*.srt *.ass *.ssa);;All files (*.*)"), &selectedFilter, QFileDialog::ReadOnly);

    // One copy serves both the search and the final selection, so the index in chosen still fits
    // after the engine has taken in new files.
    const ClientAPI::ConstStreamInfoList streams = m_record.GetSubtitleStreamList();
    if (!picked.isEmpty()) {
        // Files the item carries already are chosen (the first one), the others handed over once.
        PathList added;
        int chosen = -1;
        for (const QString& file : picked) {
            ioPath path;
            path.innerFrom(file);
            const auto known = std::find_if(streams.begin(), streams.end(), [&](const auto& stream) {
                return ClientAPI::GetSourceFilePath(stream) == path;
            });
            if (known == streams.end())
                added.push_back(path);
            else if (chosen < 0)
                chosen = int(known - streams.begin());
        }
        if (!added.empty())
            m_model.AddExternalSubtitlesForItem(m_uid, added);
        // Reached only when files were picked, so a cancelled dialog keeps the folder remembered
        // from before.
        m_lastSubtitlesFile = QFileInfo(picked.first()).absoluteFilePath();
        if (chosen >= 0)
            m_model.SetSubtitlesStreamForItem(m_uid, streams[size_t(chosen)]);
    }
    m_selectedSubtitle = QVariant();
}

// A single source is described from its own metadata; an item without it is treated as joined and
// described from the list of its inputs' metadata. Without a preset there is no output to
// describe, and the answer is invalid.
QVariant MediaFileDataHelper::GetOutputStreamInfo() const
{
    const SP<const Conf::IPreset> preset = m_record.GetPreset();
    if (!preset)
        return QVariant();
    const SP<const ClientAPI::MediaSourceInfo> info = m_record.GetSourceMetadata();
    if (info)
        return OutputDescription::ForSource(preset->GetDescription(), *info, !m_videoLabels.isEmpty());
    return OutputDescription::ForJoinedSources(preset->GetDescription(), m_record.GetSourceMetadataList());
}

} // namespace Brenic
