// One row of the main file list: shows its item from the model index's roles (thumbnail, status,
// streams, output name, size and quality) and reports every edit as DataEdited and every request as
// a signal; it never calls the engine.
// A row carries its form (the labels, choosers and buttons) only while it is in use: a list of a
// thousand files shows a handful of rows, and building a form under the application's style sheet
// costs several milliseconds and hundreds of KiB. A row without a form shows a picture of its own
// item taken from the view's stamp, one hidden form beside the rows, under the same style sheet,
// that is filled from a row's item and rendered; the picture is kept while the row is near the view
// and taken again when the item, the row's size or its selection changes. The row builds its real
// form when the pointer enters it, when it is pressed (the press then goes on to the widget under
// it), when a tooltip is asked of it, when code asks for its widgets (GetUi, renaming), and when its
// item is in a state the stamp does not show (it is built then as the row comes into view). A form
// no longer in use (pointer gone, no focus in it, no popup open) is let go after a short while, or
// once its row is two views' heights away from the view.
// The rows live on one transparent layer over the view's viewport (DataItemRowsLayer): scrolling the
// view moves that one widget, not each of the thousand rows. The stamp sits beside the layer.
#pragma once

#include <QPersistentModelIndex>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <memory>
#include <string>

class Ui_DataItemJoinedPage;
class Ui_DataItemWidget;

namespace Brenic {

class DataItemWidget;
class EmptyBackgrounds;
class FixedParts;

// The widget that holds a view's row widgets, a child of the view's viewport that grows to cover
// every row's place; it paints nothing and takes no event of its own (they go on to the viewport).
class DataItemRowsLayer : public QWidget {
    Q_OBJECT

public:
    explicit DataItemRowsLayer(QWidget* viewport);

    // The layer of the viewport, made when first asked for.
    static DataItemRowsLayer* In(QWidget* viewport);
    // Places a row widget on the layer at `place`, given in the viewport's coordinates.
    static void Place(QWidget* row, const QRect& place);

    // Notes a row that holds a picture or a form: the layer's moves tell it where it is.
    void Hold(DataItemWidget* row);
    // Takes the pictures of the rows in the page past the view's edge the list last scrolled
    // towards (down until it has scrolled), one row per turn of the event loop, so that the page
    // step that brings them in only draws them.
    void PlanPrepareAhead();

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void PrepareAheadOne();

    bool m_aheadPlanned = false;
    bool m_scrollingUp = false;
    // The layer is being grown to cover a row's place (a move then is no scroll).
    bool m_growing = false;
    // The rows that held a picture or a form when last looked at.
    QVector<QPointer<DataItemWidget>> m_holding;
};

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
    // Whether the row's form shows its item in another state than the item is in now (join mode
    // was ticked or unticked since the form's last refresh).
    bool FormShowsOtherState() const;
    // Whether the row, without its form, shows the stamp's picture of its item.
    bool ShowsPicture() const { return !ui && Paintable(); }
    // Whether the row holds a picture of its item, taken when it was painted or ahead of the view.
    bool HasPicture() const { return !m_picture.isNull(); }
    // Makes the view's stamp now if it has none yet, rather than when the first row is painted.
    void PrepareStamp() { Stamp(); }
    // The same for the view whose viewport this is, before it has any row.
    static void PrepareStampIn(QWidget* viewport);
    // How many of its buttons and icons the viewport's stamp copied from earlier pictures so far.
    static int StampPartsCopiedIn(QWidget* viewport);
    // Finds out which of that stamp's backgrounds draw nothing (see EmptyBackgrounds), which the
    // first picture would otherwise do in the turn that lists and paints the first rows added
    // (there it costs about as much as three pictures).
    static void FindOutStampBackgroundsIn(QWidget* viewport);
    // The viewport the row is shown in, and the row's place in its coordinates.
    QWidget* Viewport() const;
    QRect PlaceInViewport() const;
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
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class DataItemRowsLayer;
    // Builds the form and fills it from the model.
    void BuildForm();
    // Tells the rows' layer that this row holds a picture or a form.
    void HoldOnLayer();
    // Lets the form go if the row is still away from the view and nothing in it is in use.
    void ReleaseFormIfAway();
    // Lets the form go if nothing asks for it any more: no pointer over it, nothing in it in use.
    void ReleaseFormIfIdle();
    void PlanIdleRelease();
    // Whether the focus or an open popup or dialog may belong to the form.
    bool FormInUse() const;
    void ReleaseForm();
    // Builds the form when the row needs one in the view, drops the picture when the row is far from
    // it, plans the form's release when it is far from it.
    void FollowTheView();
    // Whether the row is visible and lies within `margin` pixels of its view's visible area.
    bool NearTheView(int margin) const;
    // Whether the stamp shows this row's item as its own form would: a refresh leaves parts of a
    // form as they were where the item gives no value, or in states it only enters (a joined
    // output, an input that cannot be used, an item converting by itself).
    bool Paintable() const;
    // The view's stamp, made when first needed.
    DataItemWidget* Stamp();
    static DataItemWidget* StampIn(QWidget* viewport);
    // Fills the stamp from a row's item, as a newly built form of that row would be.
    void StampFrom(const DataItemWidget& row);
    // Paints the stamp's picture of the row; false if there is no stamp.
    bool PaintPicture();
    // The row's selection marks, as its picture is taken with them.
    int PictureMarks() const;
    // Whether the row's picture has the row's size and marks (its item may have changed since).
    bool PictureFits(int marks) const;
    // Takes the stamp's picture of the row; false if there is no stamp.
    bool TakePicture(int marks);
    // Takes the picture of a row not in view that shows it and has none fitting, or one taken before
    // its item changed; whether it did.
    bool PrepareAhead();
    // Builds the form for a press or a tooltip, and gives the widget under `pos` the event.
    QWidget* BuildFormUnder(const QPoint& pos);
    void ForwardMouse(QWidget* target, QMouseEvent* event);
    // Whether the row is selected and whether it is the list's current row with the focus in the list.
    void RowMarks(bool* selected, bool* current) const;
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
    // Whether that background covers the row opaquely, selected or not.
    bool RowStateOpaque() const;
    // The colour PaintRowState covers the row with, and the colour of the frame it draws along the
    // row's edges (transparent where it draws none).
    QColor RowStateColor() const;
    QColor RowFrameColor() const;
    // The form's parts that look the same in every row (buttons, icons, fixed texts).
    QVector<QWidget*> FixedPartsOfForm() const;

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
    bool m_idleReleasePlanned = false;
    // This row is a view's stamp.
    bool m_isStamp = false;
    // The stamp's picture of the row, and the selection marks it was taken with.
    QPixmap m_picture;
    int m_pictureMarks = 0;
    // The item changed since the picture was taken; it is taken again at the next paint (or the
    // one after, when the paints of this turn have taken many pictures already).
    bool m_pictureStale = false;
    // The picture has been painted since it was taken (one taken ahead of the view has not).
    bool m_pictureShown = false;
    bool m_retakePlanned = false;
    QPointer<DataItemWidget> m_stamp;
    // The stamp's widgets whose styled backgrounds draw nothing, left out of its renders.
    std::unique_ptr<EmptyBackgrounds> m_emptyBackgrounds;
    // The stamp's buttons and icons, drawn once and copied into the pictures after that.
    std::unique_ptr<FixedParts> m_fixedParts;
    // The widget a press built the form for: the rest of that click goes to it.
    QPointer<QWidget> m_pressTarget;
    // An event is being passed on to m_pressTarget (it comes back here if the target ignores it).
    bool m_forwarding = false;
    // The last OnBlockInterface, for a form built later.
    bool m_interfaceBlocked = false;
    // The row is on its layer's list of rows holding a picture or a form.
    bool m_heldByLayer = false;
};

} // namespace Brenic
