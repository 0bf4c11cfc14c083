// The row's media information (names, duration, size, thumbnail) and its stream choosers.
#include "List/DataItemWidget.h"

#include "List/DataItemTexts.h"
#include "List/MediaFileItemRole.h"
#include "List/MediaFileListModel.h"
#include "ui_DataItemJoinedPage.h"
#include "ui_DataItemWidget.h"

#include <QStyle>

namespace Brenic {

namespace {

// Counts the entries of a string-list role, with 0 for a role that has no value. The callers here
// compare against 1 and 2 rather than 0: a video list of one entry counts as no video, so a list
// has to hold more than one entry before a stream is described or a chooser is shown.
int ListSize(const QVariant& value)
{
    return value.isValid() ? value.toStringList().size() : 0;
}

// The audio selection leaves this row as a QVector<int> inside a QVariant, and toList() gives an
// empty list for that type, so it is unpacked entry by entry. A value of another type goes through
// toList(), which is empty when it cannot be converted.
QList<QVariant> VariantList(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QVector<int>>()) {
        QList<QVariant> list;
        for (int entry : value.value<QVector<int>>())
            list << entry;
        return list;
    }
    return value.toList();
}

} // namespace

// Needs the form, since ui is used unchecked; the joined page is filled only if it exists.
void DataItemWidget::UpdateFileInfo()
{
    const QVariant duration = Role(DurationRole);
    QString durationText;
    // No duration gives an empty text, while a value that is no number is shown as zero. The role
    // counts microseconds and the division drops the fraction: 61999999 becomes 61 seconds.
    if (duration.isValid()) {
        bool ok = false;
        const qlonglong microseconds = duration.toLongLong(&ok);
        durationText = DataItemTexts::Duration(ok ? microseconds / 1000000 : 0);
    }
    ui->preview->SetDurationText(durationText);
    if (m_joined)
        m_joined->durationLabel->setText(durationText);

    const QVariant title = Role(TitleRole);
    const QString notFound = tr("File not found");
    // The title decides whether the file counts as found: without one, both names show the "not
    // found" text and the output name is not even asked for.
    const QString outputName = title.isValid() ? Role(OutputFileNameRole).toString() : notFound;
    ui->filename->SetOriginalText(outputName);
    ui->inputNameLabel->SetOriginalText(title.isValid() ? title.toString() : notFound);
    if (m_joined)
        m_joined->joinedFilename->SetOriginalText(outputName);

    const QVariant size = Role(InputSizeRole);
    if (size.isValid()) {
        bool ok = false;
        const qlonglong bytes = size.toLongLong(&ok);
        // The sign is tested before the cast, because -1 as quint64 would become
        // 18446744073709551615 bytes. Negative or unreadable sizes are shown as 0; only a missing
        // one leaves the label empty.
        ui->size->SetOriginalText(DataItemTexts::FileSize(ok && bytes > 0 ? quint64(bytes) : 0));
    } else {
        ui->size->SetOriginalText(QString());
    }
}

// Switches the preview to one of the style sheet's thumbnails. The item's own picture is taken
// away first by setting a null image.
void DataItemWidget::ShowStockPreview(const QPixmap& pixmap)
{
    ui->preview->SetPicture(QImage());
    // Copies of a QPixmap share their cache key, so an equal key means the label already has this
    // thumbnail and a refresh need not set it again.
    if (ui->preview->pixmap(Qt::ReturnByValue).cacheKey() != pixmap.cacheKey())
        ui->preview->setPixmap(pixmap);
}

void DataItemWidget::UpdatePreview()
{
    // The style sheet sets the four stock thumbnails while polishing; that happens once (and again
    // when the theme changes), not on every refresh.
    ensurePolished();
    const QVariant typeValue = Role(PreviewTypeRole);
    // Without a readable preview type the thumbnail and its marks stay as they were.
    if (!typeValue.isValid())
        return;
    bool ok = false;
    const int type = typeValue.toInt(&ok);
    if (!ok)
        return;
    const auto isTrue = [this](int role) {
        const QVariant value = Role(role);
        return value.isValid() && value.toBool();
    };
    switch (type) {
    case PreviewTypeNone:
        ShowStockPreview(m_previewInvalid);
        break;
    case PreviewTypeVideo:
        ShowStockPreview(m_previewVideo);
        // A video gets the star for effects on either its picture or its sound; the audio case
        // below looks at audio effects alone.
        ui->preview->SetStarVisible(isTrue(HasVideoEffectsRole) || isTrue(HasAudioEffectsRole));
        ui->preview->SetPlayVisible(true);
        break;
    case PreviewTypeAudio:
        ShowStockPreview(m_previewAudio);
        ui->preview->SetStarVisible(isTrue(HasAudioEffectsRole));
        ui->preview->SetPlayVisible(true);
        break;
    case PreviewTypeUnknown:
        ShowStockPreview(m_previewUnknown);
        break;
    // Any other type number means the item brings its own picture. If PreviewRole has no value
    // after all, the thumbnail for invalid input stands in.
    default: {
        const QVariant preview = Role(PreviewRole);
        if (!preview.isValid()) {
            ShowStockPreview(m_previewInvalid);
            break;
        }
        // The item's own picture, shared with the item; the label scales it when painting.
        ui->preview->SetPicture(preview.value<QImage>());
        ui->preview->SetStarVisible(isTrue(HasVideoEffectsRole) || isTrue(HasAudioEffectsRole));
        ui->preview->SetPlayVisible(true);
        break;
    }
    }
}

// Reads the model alone, so it works for a row without its form. `entries` may be null when just
// the answer matters, and it is written only when the result is true.
bool DataItemWidget::SubtitlesOffered(QStringList* entries) const
{
    const QVariant subtitles = Role(SubtitleStreamListRole);
    if (ListSize(subtitles) < 2 || Role(SelectedVideoStreamRole) == Role(NoVideoStreamIndexRole))
        return false;
    QStringList list = subtitles.toStringList();
    const QVariant video = Role(VideoStreamListRole);
    // Without a video stream nothing can carry subtitles, so "add subtitles" is not offered.
    if (video.isValid() && video.toStringList().size() <= 1)
        list.removeLast();
    if (entries)
        *entries = list;
    return true;
}

// Chooses the page by itemState, which must be up to date before the call. A joined output shows
// just its file count and returns before the stream choosers are touched.
void DataItemWidget::UpdateFileStreams()
{
    if (itemState == ItemStateJoinedOutput) {
        ui->stackedWidget->setCurrentWidget(ui->joinPage);
        const int count = Role(SelectedCountRole).toInt();
        // JoinedPage() is used instead of m_joined because the page may not be built yet. A
        // missing count reads as 0 and gives "No Files".
        JoinedPage()->subfilesCountLabel->setText(count < 1 ? tr("No Files") : tr("Files: %1").arg(count));
        return;
    }
    ui->stackedWidget->setCurrentWidget(ui->mainPage);
    ui->audioStreamSwitchPanel->setCurrentWidget(ui->audioStreamPanelPage);
    ui->subtitleStreamSwitchPanel->setCurrentWidget(ui->subtitleStreamPanelPage);
    // Filling the choosers can make them signal a change. While this flag is set the slots below
    // drop such signals, which would otherwise go out as DataEdited as if the user had made them.
    // Every path from here has to reach the line that clears it, so an early return in between
    // would silence real edits.
    isUpdatingStreams = true;

    const QVariant video = Role(VideoStreamListRole);
    const QVariant audio = Role(AudioStreamListRole);
    // A song's cover is no video: such an input is described by its sound.
    if (Role(MediaFileListModel::CoverArtOnlyRole).toBool() && ListSize(audio) > 1)
        ui->inputPresetNameLabel->SetOriginalText(audio.toStringList().first());
    else
        ui->inputPresetNameLabel->SetOriginalText(ListSize(video) > 1 ? video.toStringList().first() : tr("no video"));

    const QVariant limit = Role(AudioStreamLimitRole);
    // The chooser needs both a stream to choose and a format that takes sound: with two entries
    // but a limit of 0, the "no audio" page is shown.
    if (ListSize(audio) >= 2 && limit.isValid() && limit.toInt() > 0) {
        ui->audioStreamPanel->setCurrentWidget(ui->audioStreamPage);
        ComboBoxForMediaStreams* const chooser = ui->audioStreamComboBox;
        const QVariant presetName = Role(PresetNameRole);
        const QVariant selected = Role(SelectedAudioStreamsRole);
        // Where the model has no preset name or selection, the chooser's present one is handed
        // back to it, so that the refresh does not lose it.
        chooser->SetStreams(audio.toStringList(), presetName.isValid() ? presetName.toString() : chooser->PresetName(),
                            limit.toInt(), selected.isValid() ? VariantList(selected) : chooser->CurrentIndexes());
    } else {
        ui->audioStreamPanel->setCurrentWidget(ui->audioStreamNotAudioPage);
    }

    QStringList subtitles;
    if (SubtitlesOffered(&subtitles)) {
        ui->subtitlesStreamPanel->setCurrentWidget(ui->subtitlesStreamPage);
        ComboBoxForSubtitleStreams* const chooser = ui->subtitlesStreamComboBox;
        const QVariant selected = Role(SelectedSubtitleStreamRole);
        chooser->SetStreams(subtitles, selected.isValid() ? selected.toInt() : chooser->CurrentIndex(),
                            Role(SubtitleEncodingRole).toString());
    } else {
        ui->subtitlesStreamPanel->setCurrentWidget(ui->subtitlesStreamNotSubtitlesPage);
    }
    isUpdatingStreams = false;

    if (Role(AutoConversionRole).toBool()) {
        // An item that converts by itself cannot be edited from its row.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 ui->audioStreamComboBox, ui->audioicon, ui->notExistAudioStreamLabel, ui->subtitlesStreamComboBox,
                 ui->subtitleicon, ui->notExistSubtitlesStreamLabel, ui->filename, ui->size, ui->sizeicon,
                 ui->qualityWidget})
            control->setEnabled(false);
    }
    // Comes after the flag is cleared and applies to ordinary items and joined inputs alike; it
    // may change the status page as well as the marker.
    UpdateLowVolumeStatus();
}

void DataItemWidget::OnAudioStreamCurrentIndexesChanged(QVector<int> indexes)
{
    // An empty selection is not reported, so the model keeps the last one that had a track.
    if (isUpdatingStreams || indexes.isEmpty())
        return;
    emit DataEdited(index, QVariant::fromValue(indexes), SelectedAudioStreamsRole);
}

void DataItemWidget::OnVideoStreamCurrentIndexChanged(int i)
{
    if (isUpdatingStreams || i < 0)
        return;
    emit DataEdited(index, i, SelectedVideoStreamRole);
}

void DataItemWidget::OnSubtitilesStreamCurrentIndexChanged(int i)
{
    // A negative index stands for no selection and is no edit.
    if (isUpdatingStreams || i < 0)
        return;
    emit DataEdited(index, i, SelectedSubtitleStreamRole);
}

void DataItemWidget::OnSubtitilesStreamEncodingChanged(QString encoding)
{
    if (isUpdatingStreams)
        return;
    emit DataEdited(index, encoding, SubtitleEncodingRole);
}

// The variant for senders that address an item by its uid: a row whose item has another uid
// ignores the call.
void DataItemWidget::OnSubtitilesStreamCurrentIndexChangedForItem(int i, std::string uid)
{
    if (isUpdatingStreams || !IsOwnUid(uid) || i < 0)
        return;
    emit DataEdited(index, i, SelectedSubtitleStreamRole);
}

void DataItemWidget::OnSubtitilesStreamEncodingChangedForItem(QString encoding, std::string uid)
{
    if (isUpdatingStreams || !IsOwnUid(uid))
        return;
    emit DataEdited(index, encoding, SubtitleEncodingRole);
}

// Returns to the selection stored in the model. The list is read before DataEdited is emitted, so
// the chooser gets that same selection even if a receiver changes the role meanwhile. An empty
// stored list is not reported as an edit but still empties the chooser.
void DataItemWidget::OnAudioStreamsChangeCanceled()
{
    const QVariant stored = Role(SelectedAudioStreamsRole);
    if (!stored.isValid())
        return;
    const QList<QVariant> list = VariantList(stored);
    QVector<int> indexes;
    for (const QVariant& entry : list)
        indexes << entry.toInt();
    if (!isUpdatingStreams && !indexes.isEmpty())
        emit DataEdited(index, QVariant::fromValue(indexes), SelectedAudioStreamsRole);
    ui->audioStreamComboBox->setCurrentIndexes(list);
}

// Answers a request for one item's subtitles through signals, in a fixed order: clear, entries,
// selected index, encoding. The index refers to the entries, so they have to arrive first. If the
// row offers no subtitles nothing is emitted, not even the clearing.
void DataItemWidget::OnSubtitlesUpdateRequsetForItem(std::string uid)
{
    if (!IsOwnUid(uid))
        return;
    QStringList subtitles;
    if (!SubtitlesOffered(&subtitles))
        return;
    emit SubtitlesListClearRequested();
    emit GotSubtitlesList(subtitles);
    const QVariant selected = Role(SelectedSubtitleStreamRole);
    if (selected.isValid())
        emit SubtitlesIndexSelected(selected.toInt());
    emit EncodingSelected(Role(SubtitleEncodingRole).toString());
}

} // namespace Brenic
