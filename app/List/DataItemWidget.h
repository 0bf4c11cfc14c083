// One row of the main file list: shows its item from the model index's roles (thumbnail, status,
// streams, output name, size and quality) and reports every edit as DataEdited and every request as
// a signal; it never calls the engine.
// A row carries its form (the labels, choosers and buttons) only while it is on or near the screen: a
// list of a thousand files shows a handful of rows, and a form under the application's style sheet
// costs hundreds of KiB. The row builds its form when it comes into the list's view, or ahead of that
// when it is within a view's height of it (one such row a turn of the event loop, so that scrolling
// finds the next rows ready), and lets it go once it is two views' heights away (never while
// something in it has the focus or a popup is open); a row without a form only keeps its model
// index, so a refresh of it costs nothing.
#pragma once

#include <QPersistentModelIndex>
#include <QColor>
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
    // The row's background, a selected row's, and the frame of the list's current row (shown while
    // the list has the focus); the style sheet sets them, the palette stands in where it does not.
    Q_PROPERTY(QColor rowColor MEMBER m_rowColor DESIGNABLE true)
    Q_PROPERTY(QColor selectedRowColor MEMBER m_selectedRowColor DESIGNABLE true)
    Q_PROPERTY(QColor currentRowColor MEMBER m_currentRowColor DESIGNABLE true)

public:
    DataItemWidget(const QModelIndex& index, QWidget* parent = nullptr);
    ~DataItemWidget() override;

    // Refreshes the row from the model (a row without its form has nothing to refresh: the form is
    // filled from the model whenever it is built).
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

    // The form, built if the row has none, and from then on kept for as long as the row lives (the
    // caller may hold on to its widgets).
    Ui_DataItemWidget* GetUi();
    // Whether the row has its form now.
    bool HasForm() const { return ui != nullptr; }
    // The joined output's page: only that row shows it, so it is built when first needed (the row
    // becomes the joined output, or this is called); from then on it is kept up to date. Like GetUi,
    // this keeps the row's form.
    Ui_DataItemJoinedPage* GetJoinedUi();
    bool HasJoinedPage() const { return m_joined != nullptr; }

    QSize sizeHint() const override;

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
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Builds the form and fills it from the model.
    void BuildForm();
    // Lets the form go if the row is still away from the view and nothing in it is in use.
    void ReleaseFormIfAway();
    // Builds the form when the row is in the view, or plans its release when it is far from it.
    void FollowTheView();
    // Whether the row is visible and lies within `margin` pixels of its view's visible area.
    bool NearTheView(int margin) const;
    // Builds the form of the next row waiting near its view, if it is still near.
    static void BuildNextAhead();
    Ui_DataItemJoinedPage* JoinedPage();
    // The full refresh, also while converting (a newly built form has nothing to keep).
    void Refresh(bool full);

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

    // Paints the row's background as its selection and the list's current row and focus say.
    void PaintRowState();

    QColor m_rowColor;
    QColor m_selectedRowColor;
    QColor m_currentRowColor;
    QPixmap m_previewVideo;
    QPixmap m_previewAudio;
    QPixmap m_previewUnknown;
    QPixmap m_previewInvalid;
    Ui_DataItemWidget* ui;
    Ui_DataItemJoinedPage* m_joined = nullptr;
    QPersistentModelIndex index;
    bool isUpdatingStreams = false;
    int itemState = 1;
    // GetUi or GetJoinedUi was called: the form stays.
    bool m_keepForm = false;
    bool m_releasePlanned = false;
    bool m_buildPlanned = false;
    bool m_aheadPlanned = false;
    // The last OnBlockInterface, for a form built later.
    bool m_interfaceBlocked = false;
};

} // namespace Brenic
