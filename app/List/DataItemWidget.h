// One row of the main file list: shows its item from the model index's roles (thumbnail, status,
// streams, output name, size and quality) and reports every edit as DataEdited and every request as
// a signal; it never calls the engine.
#pragma once

#include <QPersistentModelIndex>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <string>

class Ui_DataItemJoinedPage;
class Ui_DataItemWidget;

namespace Brenic {

class DataItemWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap previewVideo READ previewVideo WRITE setPreviewVideo)
    Q_PROPERTY(QPixmap previewAudio READ previewAudio WRITE setPreviewAudio)
    Q_PROPERTY(QPixmap previewUnknown READ previewUnknown WRITE setPreviewUnknown)
    Q_PROPERTY(QPixmap previewInvalid READ previewInvalid WRITE setPreviewInvalid)

public:
    DataItemWidget(const QModelIndex& index, QWidget* parent = nullptr);
    ~DataItemWidget() override;

    // Refreshes the row from the model.
    void Update();
    // What a click on the output-name button does.
    void PrepareToRename();

    QPixmap previewVideo() const { return m_previewVideo; }
    void setPreviewVideo(const QPixmap& pixmap) { m_previewVideo = pixmap; }
    QPixmap previewAudio() const { return m_previewAudio; }
    void setPreviewAudio(const QPixmap& pixmap) { m_previewAudio = pixmap; }
    QPixmap previewUnknown() const { return m_previewUnknown; }
    void setPreviewUnknown(const QPixmap& pixmap) { m_previewUnknown = pixmap; }
    QPixmap previewInvalid() const { return m_previewInvalid; }
    void setPreviewInvalid(const QPixmap& pixmap) { m_previewInvalid = pixmap; }

    // The form, for the tests and the drag picture.
    Ui_DataItemWidget* GetUi() const { return ui; }
    // The joined output's page: only that row shows it, so it is built when first needed (the row
    // becomes the joined output, or this is called); from then on it is kept up to date.
    Ui_DataItemJoinedPage* GetJoinedUi();
    bool HasJoinedPage() const { return m_joined != nullptr; }

signals:
    void IndexStreamsChanged();
    void ItemAboutToRemove(const QPersistentModelIndex& index);
    void ItemSelectionChanged(const QPersistentModelIndex& index);
    void EffectListRequested(const QPersistentModelIndex& index);
    void OutputSizeSliderRequested(const std::string& itemUid, QWidget* anchor);
    void OutputPathEditorRequested(const std::string& itemUid, QWidget* anchor);
    void DataEdited(const QPersistentModelIndex& index, const QVariant& value, int role);
    void PausePlayback();
    void ShowPlayer();
    void ShowEditor();
    void ItemSelected(const std::string& itemUid);
    void OpenAudioEditor();
    void SubtitlesListClearRequested();
    void GotSubtitlesList(const QStringList& list);
    void SubtitlesIndexSelected(int index);
    void EncodingSelected(const QString& encoding);

public slots:
    void OnThemeChanged();
    void OnBlockInterface(bool block);
    void OnSubtitilesStreamCurrentIndexChanged(int index);
    void OnSubtitilesStreamEncodingChanged(QString encoding);
    void OnSubtitilesStreamCurrentIndexChangedForItem(int index, std::string uid);
    void OnSubtitilesStreamEncodingChangedForItem(QString encoding, std::string uid);
    void OnSubtitlesUpdateRequsetForItem(std::string uid);

private slots:
    void OnAudioStreamCurrentIndexesChanged(QVector<int> index);
    void OnVideoStreamCurrentIndexChanged(int index);
    void OnRemoveClicked();
    void OnItemSelectionChanged();
    void ShowEffectList();
    void OnStatusClicked();
    void OnOutputFileSizeClicked();
    void OnOutputIconClicked();
    void OnMoreAccelInfoClicked();
    void UpdateLowVolumeStatus();

protected:
    void changeEvent(QEvent* event) override;

private:
    QVariant Role(int role) const;
    std::string Uid() const;
    bool IsOwnUid(const std::string& uid) const;

    // Status and progress.
    void UpdateConversionStatus();
    // Title, names, duration and size.
    void UpdateFileInfo();
    void UpdatePreview();
    void ShowStockPreview(const QPixmap& pixmap);
    // The page, the video description and the two choosers.
    void UpdateFileStreams();
    void UpdateOutputFileSize();
    void UpdateIsAuto();
    void DisableEditableIfNeeded();
    void UpdateInputAccess();
    void OnAudioStreamsChangeCanceled();
    // Whether the row offers its subtitle chooser, and the entries it gets.
    bool SubtitlesOffered(QStringList* entries) const;

    QPixmap m_previewVideo;
    QPixmap m_previewAudio;
    QPixmap m_previewUnknown;
    QPixmap m_previewInvalid;
    Ui_DataItemWidget* ui;
    Ui_DataItemJoinedPage* m_joined = nullptr;
    QPersistentModelIndex index;
    bool isUpdatingStreams = false;
    int itemState = 1;
};

} // namespace Brenic
