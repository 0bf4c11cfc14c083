#include "List/DataItemWidget.h"

#include "List/EmptyBackgrounds.h"
#include "List/FixedParts.h"
#include "List/MediaFileItemRole.h"
#include "List/MediaFileListModel.h"
#include "presets/FormatConfiguration.h"
#include "presets/IFormatFile.h"
#include "ui_DataItemJoinedPage.h"
#include "ui_DataItemWidget.h"
#include "widgets/ClickableLabel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPainter>
#include <QEvent>
#include <QHelpEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace Brenic {

namespace {

using Status = ITranscoderDataItemInfo;

int IntOf(const QVariant& value)
{
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : 0;
}

int ListSize(const QVariant& value)
{
    return value.isValid() ? value.toStringList().size() : 0;
}

const char* const stampName = "rowStamp";
const char* const layerName = "rowsLayer";
// How many pictures of changed items the rows' paints of one turn of the event loop take again
// (about a millisecond each); further changed rows show their earlier picture until the next turn.
const int retakesPerTurn = 3;
int retakesThisTurn = 0;
bool retakeResetPosted = false;
// How long a form no longer in use stays before its row goes back to its picture.
const int idleReleaseMs = 1500;

bool IsUnusableStatus(int status)
{
    return status == Status::STATUS_CANNOT_OPEN || status == Status::STATUS_DAMAGED ||
           status == Status::STATUS_COPY_PROTECTED;
}

// Lays out a hidden widget tree as showing it would: the innermost layouts first, so that each
// container's new size hint reaches the layout around it.
void LayOutHidden(QWidget* top)
{
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it)
        if (QLayout* const layout = (*it)->layout())
            layout->activate();
}

// Marks a shown rows' layer as hidden while it lives, so that Qt's walk over the widgets of the
// window before a hidden widget is rendered passes the layer and its rows by. Only for a render
// of a widget outside the layer: the render neither paints nor lays out the layer.
class LayerSetAside {
public:
    LayerSetAside(QWidget* layer, const QWidget* rendered)
        : m_layer(layer && !layer->isHidden() && !layer->isAncestorOf(rendered) ? layer : nullptr)
    {
        if (m_layer)
            m_layer->setAttribute(Qt::WA_WState_Hidden, true);
    }
    ~LayerSetAside()
    {
        if (m_layer)
            m_layer->setAttribute(Qt::WA_WState_Hidden, false);
    }
    LayerSetAside(const LayerSetAside&) = delete;
    LayerSetAside& operator=(const LayerSetAside&) = delete;

private:
    QWidget* const m_layer;
};

} // namespace

DataItemRowsLayer::DataItemRowsLayer(QWidget* viewport) : QWidget(viewport)
{
    setObjectName(layerName);
    // The layer paints nothing of its own: grown to make room for more rows, it has only the room
    // that came into view painted, not the rows it already showed.
    setAttribute(Qt::WA_StaticContents);
    // Room for the rows to come is made as they are placed.
    setGeometry(QRect());
}

DataItemRowsLayer* DataItemRowsLayer::In(QWidget* viewport)
{
    if (!viewport)
        return nullptr;
    auto* layer = viewport->findChild<DataItemRowsLayer*>(layerName, Qt::FindDirectChildrenOnly);
    if (!layer) {
        layer = new DataItemRowsLayer(viewport);
        layer->show();
    }
    return layer;
}

void DataItemRowsLayer::Place(QWidget* row, const QRect& place)
{
    auto* const layer = row ? qobject_cast<DataItemRowsLayer*>(row->parentWidget()) : nullptr;
    if (!layer) {
        if (row)
            row->setGeometry(place);
        return;
    }
    const QRect area = layer->geometry();
    if (!area.contains(place)) {
        QRect wanted = area.isEmpty() ? place : area.united(place);
        // Grown by half again at the bottom, so that adding rows one by one does not grow it each time.
        if (place.bottom() > area.bottom())
            wanted.setHeight(wanted.height() + wanted.height() / 2);
        // Growing upwards keeps every row where it was in the viewport.
        const QPoint shift = area.isEmpty() ? QPoint() : area.topLeft() - wanted.topLeft();
        // Growing is no scroll: the direction the list last scrolled in stays.
        layer->m_growing = true;
        layer->setGeometry(wanted);
        layer->m_growing = false;
        if (!shift.isNull())
            for (QObject* const child : layer->children())
                if (auto* const widget = qobject_cast<QWidget*>(child))
                    widget->move(widget->pos() + shift);
    }
    row->setGeometry(place.translated(-layer->pos()));
}

void DataItemRowsLayer::Hold(DataItemWidget* row)
{
    if (row->m_heldByLayer)
        return;
    row->m_heldByLayer = true;
    m_holding.append(row);
}

void DataItemRowsLayer::PlanPrepareAhead()
{
    if (m_aheadPlanned)
        return;
    m_aheadPlanned = true;
    QTimer::singleShot(0, this, &DataItemRowsLayer::PrepareAheadOne);
}

void DataItemRowsLayer::PrepareAheadOne()
{
    m_aheadPlanned = false;
    QWidget* const viewport = parentWidget();
    auto* const view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    if (!view || !view->model() || !view->isVisible())
        return;
    // The page past the view's edge the list last scrolled towards: the rows there keep their
    // pictures (they are within a view's height of the view), and a page step brings them in.
    const QRect area = viewport->rect();
    const int step = m_scrollingUp ? -1 : 1;
    const int edge = m_scrollingUp ? area.top() : area.bottom();
    QModelIndex index;
    // The row at the edge, or the nearest one inside the view (the edge may fall between rows).
    for (int y = edge; !index.isValid() && y * step > (edge - step * area.height()) * step; y -= step)
        index = view->indexAt(QPoint(area.width() / 2, y));
    for (; index.isValid(); index = index.sibling(index.row() + step, index.column())) {
        const QRect place = view->visualRect(index);
        if (m_scrollingUp ? place.bottom() < area.top() - area.height() : place.top() > area.bottom() + area.height())
            return;
        auto* const row = qobject_cast<DataItemWidget*>(view->indexWidget(index));
        if (row && row->parentWidget() == this && row->PrepareAhead()) {
            // One picture per turn of the event loop: what the user does next comes first.
            PlanPrepareAhead();
            return;
        }
    }
}

void DataItemRowsLayer::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (event->pos().y() != event->oldPos().y() && !m_growing) {
        m_scrollingUp = event->pos().y() > event->oldPos().y();
        // Planned from the next turn, so that the turn that paints the scrolled view does not
        // also take a picture.
        QTimer::singleShot(0, this, &DataItemRowsLayer::PlanPrepareAhead);
    }
    // The view scrolled. The rows that hold a picture or a form, and the rows now in the view, look
    // where they are (a row entering the view in a state the stamp does not show builds its form
    // before it is painted); the thousand others have nothing to do and are not visited.
    const QVector<QPointer<DataItemWidget>> holding = m_holding;
    m_holding.clear();
    for (const QPointer<DataItemWidget>& row : holding) {
        if (!row)
            continue;
        row->m_heldByLayer = false;
        row->FollowTheView();
        if (row->ui || !row->m_picture.isNull())
            Hold(row);
    }
    QWidget* const viewport = parentWidget();
    auto* const view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    if (!view || !view->model()) {
        const QRect area = viewport ? viewport->rect().translated(-pos()) : QRect();
        for (QObject* const child : children()) {
            auto* const row = qobject_cast<DataItemWidget*>(child);
            if (row && row->geometry().intersects(area))
                row->FollowTheView();
        }
        return;
    }
    // The rows in the view, from the one at its top down to the first below it.
    const QRect area = viewport->rect();
    for (QModelIndex index = view->indexAt(QPoint(area.width() / 2, 0)); index.isValid();
         index = index.sibling(index.row() + 1, index.column())) {
        if (view->visualRect(index).top() > area.bottom())
            break;
        if (auto* const row = qobject_cast<DataItemWidget*>(view->indexWidget(index)))
            if (row->parentWidget() == this)
                row->FollowTheView();
    }
}

DataItemWidget::DataItemWidget(const QModelIndex& modelIndex, QWidget* parent)
    : QWidget(parent), ui(nullptr), index(modelIndex)
{
}

DataItemWidget::~DataItemWidget()
{
    delete m_joined;
    delete ui;
}

void DataItemWidget::BuildForm()
{
    if (ui)
        return;
    // The form's own geometry is the designer's; the row keeps the one the view gave it.
    const QRect place = geometry();
    ui = new Ui_DataItemWidget;
    ui->setupUi(this);
    setGeometry(place);

    for (QLabel* icon : {ui->statusSuccessIcon, ui->statusFailedIcon, ui->statusWarningIcon})
        icon->hide();
    ui->statusStack->setCurrentWidget(ui->staticStatusPage);

    connect(ui->clickableStatus, &Gui::ExtendedLabel::clicked, this, &DataItemWidget::OnStatusClicked);
    connect(ui->preview, &Gui::PreviewImageLabel::starClicked, this, &DataItemWidget::ShowEffectList);
    connect(ui->outputicon, &QToolButton::clicked, this, &DataItemWidget::OnOutputIconClicked);
    connect(ui->subtitlesStreamComboBox, &ComboBoxForSubtitleStreams::encodingChanged, this,
            &DataItemWidget::OnSubtitilesStreamEncodingChanged);
    connect(ui->subtitlesStreamComboBox, &ComboBoxForSubtitleStreams::onPopupShown, this,
            &DataItemWidget::PausePlayback);
    connect(ui->RemoveBtn, &QToolButton::clicked, this, &DataItemWidget::OnRemoveClicked);
    connect(ui->accelerationIcon, &QToolButton::clicked, this, &DataItemWidget::OnMoreAccelInfoClicked);
    connect(ui->preview, &Gui::PreviewImageLabel::playClicked, this, [this] {
        emit ItemSelectionChanged(index);
        emit ShowPlayer();
    });
    connect(ui->editButton, &QToolButton::clicked, this, [this] {
        emit ItemSelectionChanged(index);
        emit ShowEditor();
    });
    connect(ui->audioStreamComboBox, &ComboBoxForMediaStreams::currentIndexesChanged, this,
            &DataItemWidget::OnAudioStreamCurrentIndexesChanged);
    connect(ui->audioStreamComboBox, &ComboBoxForMediaStreams::audioStreamsChangeCanceled, this,
            &DataItemWidget::OnAudioStreamsChangeCanceled);
    connect(ui->subtitlesStreamComboBox, &ComboBoxForSubtitleStreams::currentIndexChanged, this,
            &DataItemWidget::OnSubtitilesStreamCurrentIndexChanged);
    connect(ui->qualityWidget->GetOutputFilesize(), &Gui::ClickableLabel::clicked, this,
            &DataItemWidget::OnOutputFileSizeClicked);
    for (Gui::ExtendedLabel* label : {ui->qualityWidget->GetOutputSizeIcon(), ui->qualityWidget->GetQualityLabel(),
                                      ui->qualityWidget->GetQualityDropDown()})
        connect(label, &Gui::ExtendedLabel::clicked, this, &DataItemWidget::OnOutputFileSizeClicked);

    Refresh(true);
    if (m_interfaceBlocked)
        OnBlockInterface(true);
    // Shown now rather than on the next turn of the event loop, so the row is never painted empty.
    if (isVisible())
        ui->stackedWidget->show();
    m_picture = QPixmap();
    HoldOnLayer();
}

void DataItemWidget::HoldOnLayer()
{
    if (auto* const layer = qobject_cast<DataItemRowsLayer*>(parentWidget()))
        if (!m_isStamp)
            layer->Hold(this);
}

Ui_DataItemWidget* DataItemWidget::GetUi()
{
    m_keepForm = true;
    BuildForm();
    return ui;
}

bool DataItemWidget::FormShowsOtherState() const
{
    return ui && itemState != StateOf(Role(ItemStateRole));
}

QSize DataItemWidget::sizeHint() const
{
    // The row's size is its form's, or the stamp's for a row showing its picture.
    auto* const self = const_cast<DataItemWidget*>(this);
    if (!ui && !m_isStamp && Paintable())
        if (DataItemWidget* const stamp = self->Stamp())
            return stamp->sizeHint();
    self->BuildForm();
    return QWidget::sizeHint();
}

QWidget* DataItemWidget::Viewport() const
{
    QWidget* const parent = parentWidget();
    if (parent && qobject_cast<DataItemRowsLayer*>(parent))
        return parent->parentWidget();
    return parent;
}

QRect DataItemWidget::PlaceInViewport() const
{
    const QWidget* const parent = parentWidget();
    if (parent && qobject_cast<const DataItemRowsLayer*>(parent))
        return geometry().translated(parent->pos());
    return geometry();
}

bool DataItemWidget::NearTheView(int margin) const
{
    const QWidget* const view = Viewport();
    if (!view || !isVisible())
        return false;
    return PlaceInViewport().intersects(view->rect().adjusted(0, -margin, 0, margin));
}

bool DataItemWidget::Paintable() const
{
    if (m_isStamp || !index.isValid())
        return false;
    if (StateOf(Role(ItemStateRole)) == ItemStateJoinedOutput)
        return false;
    const QVariant status = Role(StatusRole);
    if (!status.isValid() || IsUnusableStatus(IntOf(status)))
        return false;
    if (!Role(PreviewTypeRole).isValid() || Role(AutoConversionRole).toBool())
        return false;
    // The choosers keep what they showed where the item names no choice.
    const QVariant limit = Role(AudioStreamLimitRole);
    if (ListSize(Role(AudioStreamListRole)) >= 2 && limit.isValid() && limit.toInt() > 0 &&
        (!Role(SelectedAudioStreamsRole).isValid() || !Role(PresetNameRole).isValid()))
        return false;
    if (SubtitlesOffered(nullptr) && !Role(SelectedSubtitleStreamRole).isValid())
        return false;
    return true;
}

void DataItemWidget::FollowTheView()
{
    if (m_isStamp)
        return;
    const QWidget* const view = Viewport();
    if (!ui) {
        if (!m_picture.isNull() && (!view || !NearTheView(view->height())))
            m_picture = QPixmap();
        // A row keeping its picture was paintable when its item last changed (Update drops the
        // picture of an item the stamp does not show).
        if (m_picture.isNull() && NearTheView(0) && !Paintable())
            BuildForm();
        return;
    }
    // A form is let go two views' heights away, so that scrolling back and forth does not rebuild it.
    if (m_keepForm || m_releasePlanned || !view || NearTheView(2 * view->height()))
        return;
    m_releasePlanned = true;
    QTimer::singleShot(0, this, &DataItemWidget::ReleaseFormIfAway);
}

bool DataItemWidget::FormInUse() const
{
    // A popup or dialog may be one of the form's, or anchored to it; the focus may be in it, or in a
    // popup that stands in for one of its widgets (the size popup of its quality button).
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return true;
    QWidget* const focus = QApplication::focusWidget();
    return focus && (isAncestorOf(focus) || isAncestorOf(focus->focusProxy()));
}

void DataItemWidget::ReleaseFormIfAway()
{
    m_releasePlanned = false;
    const QWidget* const view = Viewport();
    if (!ui || m_keepForm || !view || NearTheView(2 * view->height()) || FormInUse())
        return;
    ReleaseForm();
}

void DataItemWidget::PlanIdleRelease()
{
    if (m_idleReleasePlanned || !ui || m_keepForm || m_isStamp)
        return;
    m_idleReleasePlanned = true;
    QTimer::singleShot(idleReleaseMs, this, &DataItemWidget::ReleaseFormIfIdle);
}

void DataItemWidget::ReleaseFormIfIdle()
{
    m_idleReleasePlanned = false;
    if (!ui || m_keepForm || !Paintable())
        return;
    if (underMouse() || FormInUse() || m_pressTarget) {
        PlanIdleRelease();
        return;
    }
    ReleaseForm();
    update();
}

void DataItemWidget::ReleaseForm()
{
    delete m_joined;
    m_joined = nullptr;
    delete ui->stackedWidget;
    delete layout();
    delete ui;
    ui = nullptr;
}

DataItemWidget* DataItemWidget::Stamp()
{
    if (m_stamp)
        return m_stamp;
    // The stamp sits beside the rows' layer, on the viewport, not among the rows: see TakePicture.
    m_stamp = StampIn(Viewport());
    return m_stamp;
}

DataItemWidget* DataItemWidget::StampIn(QWidget* viewport)
{
    if (!viewport)
        return nullptr;
    auto* stamp = viewport->findChild<DataItemWidget*>(stampName, Qt::FindDirectChildrenOnly);
    if (!stamp) {
        stamp = new DataItemWidget(QModelIndex(), viewport);
        stamp->setObjectName(stampName);
        stamp->m_isStamp = true;
        stamp->BuildForm();
        stamp->hide();
    }
    return stamp;
}

void DataItemWidget::PrepareStampIn(QWidget* viewport)
{
    DataItemRowsLayer::In(viewport);
    StampIn(viewport);
}

int DataItemWidget::StampPartsCopiedIn(QWidget* viewport)
{
    auto* const stamp = viewport ? viewport->findChild<DataItemWidget*>(stampName, Qt::FindDirectChildrenOnly) : nullptr;
    return stamp && stamp->m_fixedParts ? stamp->m_fixedParts->Copied() : 0;
}

void DataItemWidget::FindOutStampBackgroundsIn(QWidget* viewport)
{
    auto* const stamp = viewport ? viewport->findChild<DataItemWidget*>(stampName, Qt::FindDirectChildrenOnly) : nullptr;
    if (!stamp || stamp->m_emptyBackgrounds)
        return;
    // At a row's size, with no item: a picture finds out again only for the widgets an item shows
    // or grows since.
    stamp->resize(viewport->width(), stamp->sizeHint().height());
    LayOutHidden(stamp);
    const LayerSetAside aside(viewport->findChild<DataItemRowsLayer*>(layerName, Qt::FindDirectChildrenOnly), stamp);
    stamp->m_emptyBackgrounds = std::make_unique<EmptyBackgrounds>();
    const EmptyBackgroundsSetAside findOut(*stamp->m_emptyBackgrounds, stamp, stamp->devicePixelRatioF());
}

void DataItemWidget::StampFrom(const DataItemWidget& row)
{
    index = row.index;
    m_interfaceBlocked = row.m_interfaceBlocked;
    if (size() != row.size())
        resize(row.size());
    // What a refresh sets only in some states starts from a new form's state.
    ui->preview->SetStarVisible(false);
    ui->preview->SetPlayVisible(false);
    for (QWidget* control : std::initializer_list<QWidget*>{ui->qualityWidget, ui->outputicon, ui->filename})
        control->setEnabled(true);
    ui->editButton->setEnabled(false);
    ui->preview->SetItemsEnabled(true);
    Refresh(true);
    if (m_interfaceBlocked)
        OnBlockInterface(true);
    LayOutHidden(this);
}

int DataItemWidget::PictureMarks() const
{
    bool selected = false;
    bool current = false;
    RowMarks(&selected, &current);
    // The item's state is one of the marks: a picture of the row as a joined input (no output of
    // its own) never stands in for the row out of join mode, nor the other way round, even for the
    // one turn before the delegate refreshes the row.
    return (selected ? 1 : 0) | (current ? 2 : 0) | (StateOf(Role(ItemStateRole)) << 2);
}

bool DataItemWidget::PictureFits(int marks) const
{
    return !m_picture.isNull() && marks == m_pictureMarks && m_picture.size() == size() * devicePixelRatioF();
}

bool DataItemWidget::TakePicture(int marks)
{
    DataItemWidget* const stamp = Stamp();
    if (!stamp)
        return false;
    if (m_pictureStale)
        ++retakesThisTurn;
    stamp->StampFrom(*this);
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    // The stamp paints its whole area in the row's colour first: where that colour is opaque the
    // picture is too, and a picture without an alpha channel is drawn into the list as a plain copy
    // rather than blended pixel by pixel (to the same pixels).
    picture.fill(stamp->RowStateOpaque() ? QColor(Qt::black) : QColor(Qt::transparent));
    {
        // Rendering the hidden stamp first lays out every widget of the window that is not
        // hidden, the thousand rows included, though none of them is drawn: the rows' layer
        // reads as hidden for as long as the stamp renders.
        const LayerSetAside aside(qobject_cast<DataItemRowsLayer*>(parentWidget()), stamp);
        if (!stamp->m_emptyBackgrounds)
            stamp->m_emptyBackgrounds = std::make_unique<EmptyBackgrounds>();
        const EmptyBackgroundsSetAside quiet(*stamp->m_emptyBackgrounds, stamp, ratio);
        if (!stamp->m_fixedParts)
            stamp->m_fixedParts = std::make_unique<FixedParts>();
        const QRgb backdrop = stamp->RowStateOpaque() ? stamp->RowStateColor().rgba() : 0;
        stamp->m_fixedParts->Prepare(stamp, stamp->FixedPartsOfForm(), backdrop, stamp->RowFrameColor().rgba(),
                                     *stamp->m_emptyBackgrounds, ratio);
        stamp->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        stamp->m_fixedParts->Finish(&picture);
    }
    m_picture = picture;
    m_pictureMarks = marks;
    m_pictureStale = false;
    m_pictureShown = false;
    HoldOnLayer();
    if (!retakeResetPosted) {
        retakeResetPosted = true;
        QTimer::singleShot(0, [] {
            retakesThisTurn = 0;
            retakeResetPosted = false;
        });
    }
    return true;
}

bool DataItemWidget::PrepareAhead()
{
    if (ui || m_isStamp || !isVisible())
        return false;
    // A picture whose item changed since it was taken is taken again too.
    const int marks = PictureMarks();
    return (!PictureFits(marks) || m_pictureStale) && Paintable() && TakePicture(marks);
}

bool DataItemWidget::PaintPicture()
{
    const int marks = PictureMarks();
    const bool fits = PictureFits(marks);
    if (fits && m_pictureStale && m_pictureShown && retakesThisTurn >= retakesPerTurn) {
        // Many rows changed at once: this one shows its item's earlier state for one more turn.
        if (!m_retakePlanned) {
            m_retakePlanned = true;
            QTimer::singleShot(0, this, [this] {
                m_retakePlanned = false;
                update();
            });
        }
    } else if (!fits || m_pictureStale) {
        if (!TakePicture(marks))
            return false;
        // The rows the list shows next are made ready while it is idle.
        if (auto* const layer = qobject_cast<DataItemRowsLayer*>(parentWidget()))
            layer->PlanPrepareAhead();
    }
    m_pictureShown = true;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    return true;
}

void DataItemWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FollowTheView();
}

void DataItemWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    FollowTheView();
}

void DataItemWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FollowTheView();
}

void DataItemWidget::RowMarks(bool* selected, bool* current) const
{
    const QWidget* const viewport = Viewport();
    const auto* const view = viewport ? qobject_cast<const QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    const QItemSelectionModel* const selection = view ? view->selectionModel() : nullptr;
    *selected = selection && index.isValid() && selection->isSelected(index);
    const QWidget* const focus = QApplication::focusWidget();
    *current = view && index.isValid() && view->currentIndex() == index &&
               (view->hasFocus() || (focus && view->isAncestorOf(focus)));
}

bool DataItemWidget::RowStateOpaque() const
{
    const QColor base = m_rowColor.isValid() ? m_rowColor : palette().color(QPalette::Base);
    const QColor marked = m_selectedRowColor.isValid() ? m_selectedRowColor : palette().color(QPalette::Highlight);
    return base.alpha() == 255 && marked.alpha() == 255;
}

QColor DataItemWidget::RowStateColor() const
{
    bool selected = false;
    bool current = false;
    RowMarks(&selected, &current);
    const QColor base = m_rowColor.isValid() ? m_rowColor : palette().color(QPalette::Base);
    const QColor marked = m_selectedRowColor.isValid() ? m_selectedRowColor : palette().color(QPalette::Highlight);
    return selected ? marked : base;
}

QVector<QWidget*> DataItemWidget::FixedPartsOfForm() const
{
    if (!ui)
        return {};
    return {ui->RemoveBtn,         ui->outputicon,          ui->editButton,
            ui->accelerationIcon,  ui->sizeicon,            ui->inputPresetIcon,
            ui->arrowLabel,        ui->audioicon,           ui->subtitleicon,
            ui->statusSuccessIcon, ui->statusFailedIcon,    ui->statusWarningIcon,
            ui->AutoConversionLabel, ui->notExistAudioStreamLabel, ui->notExistSubtitlesStreamLabel};
}

QColor DataItemWidget::RowFrameColor() const
{
    bool selected = false;
    bool current = false;
    RowMarks(&selected, &current);
    if (!current)
        return QColor(Qt::transparent);
    return m_currentRowColor.isValid() ? m_currentRowColor : palette().color(QPalette::Highlight).lighter(140);
}

void DataItemWidget::PaintRowState()
{
    QPainter painter(this);
    painter.fillRect(rect(), RowStateColor());
    const QColor frame = RowFrameColor();
    if (frame.alpha() != 0) {
        painter.setPen(QPen(frame, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void DataItemWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!ui && Paintable() && PaintPicture())
        return;
    PaintRowState();
    // A row uncovered without moving (the view grew) builds its form on the next turn if it needs one.
    if (!ui && !m_isStamp && !m_buildPlanned) {
        m_buildPlanned = true;
        QTimer::singleShot(0, this, [this] {
            m_buildPlanned = false;
            FollowTheView();
        });
    }
}

QWidget* DataItemWidget::BuildFormUnder(const QPoint& pos)
{
    if (!ui)
        BuildForm();
    QWidget* const child = childAt(pos);
    return child;
}

void DataItemWidget::ForwardMouse(QWidget* target, QMouseEvent* event)
{
    QMouseEvent forwarded(event->type(), target->mapFrom(this, event->pos()), event->windowPos(),
                          event->screenPos(), event->button(), event->buttons(), event->modifiers(),
                          event->source());
    m_forwarding = true;
    QApplication::sendEvent(target, &forwarded);
    m_forwarding = false;
    // The target, or a widget around it, has taken it in.
    event->accept();
}

void DataItemWidget::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    if (!ui && !m_isStamp)
        BuildForm();
}

void DataItemWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    PlanIdleRelease();
}

void DataItemWidget::mousePressEvent(QMouseEvent* event)
{
    if (ui || m_isStamp || m_forwarding) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press on the picture: the form is built, and the press goes to what lies under it, so one
    // click works as on a form.
    QWidget* const target = BuildFormUnder(event->pos());
    if (!target) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressTarget = target;
    ForwardMouse(target, event);
    PlanIdleRelease();
}

void DataItemWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_pressTarget && !m_forwarding) {
        ForwardMouse(m_pressTarget, event);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void DataItemWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressTarget && !m_forwarding) {
        ForwardMouse(m_pressTarget, event);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void DataItemWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressTarget && !m_forwarding) {
        const QPointer<QWidget> target = m_pressTarget;
        if (event->buttons() == Qt::NoButton)
            m_pressTarget = nullptr;
        ForwardMouse(target, event);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool DataItemWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !ui && !m_isStamp) {
        // The tooltip is the widget's under the pointer.
        auto* const help = static_cast<QHelpEvent*>(event);
        if (QWidget* const target = BuildFormUnder(help->pos())) {
            QHelpEvent forwarded(QEvent::ToolTip, target->mapFrom(this, help->pos()), help->globalPos());
            QApplication::sendEvent(target, &forwarded);
            PlanIdleRelease();
            return true;
        }
    }
    return QWidget::event(event);
}

Ui_DataItemJoinedPage* DataItemWidget::GetJoinedUi()
{
    m_keepForm = true;
    BuildForm();
    return JoinedPage();
}

Ui_DataItemJoinedPage* DataItemWidget::JoinedPage()
{
    if (m_joined)
        return m_joined;
    auto* const page = new QWidget(ui->joinPage);
    m_joined = new Ui_DataItemJoinedPage;
    m_joined->setupUi(page);
    ui->joinPageLayout->addWidget(page);
    for (QLabel* icon : {m_joined->joinedStatusSuccessIcon, m_joined->joinedStatusFailedIcon,
                         m_joined->joinedStatusWarningIcon})
        icon->hide();
    m_joined->joinedStatusStack->setCurrentWidget(m_joined->joinedStaticStatusPage);
    m_joined->joinedOutputSizeWidget->GetOutputDropDown()->hide();
    connect(m_joined->joinedClickableStatus, &Gui::ExtendedLabel::clicked, this, &DataItemWidget::OnStatusClicked);
    connect(m_joined->joinedOutputicon, &QToolButton::clicked, this, &DataItemWidget::OnOutputIconClicked);
    for (Gui::ExtendedLabel* label : {m_joined->joinedOutputSizeWidget->GetOutputFilesize(),
                                      m_joined->joinedOutputSizeWidget->GetOutputDropDown(),
                                      m_joined->joinedOutputSizeWidget->GetOutputSizeIcon()})
        connect(label, &Gui::ExtendedLabel::clicked, this, &DataItemWidget::OnOutputFileSizeClicked);
    return m_joined;
}

QVariant DataItemWidget::Role(int role) const
{
    return index.isValid() ? index.data(role) : QVariant();
}

std::string DataItemWidget::Uid() const
{
    return Role(ItemUidRole).toString().toUtf8().toStdString();
}

bool DataItemWidget::IsOwnUid(const std::string& uid) const
{
    return !uid.empty() && uid == Uid();
}

void DataItemWidget::Update()
{
    if (ui) {
        Refresh(false);
        // A form built for a state the stamp does not show goes once the item has left it.
        if (!m_keepForm && !underMouse() && Paintable())
            PlanIdleRelease();
        return;
    }
    if (!Paintable()) {
        // The item entered a state the stamp does not show: the row in view shows its form at once.
        m_picture = QPixmap();
        if (NearTheView(0))
            BuildForm();
        return;
    }
    if (!m_picture.isNull()) {
        m_pictureStale = true;
        update();
    }
    // A row just past the view whose item can be shown now, or changed, is made ready while the
    // list is idle, rather than by the page step that brings it in (the rows below the first page
    // become showable as their items are analysed, after the first page was painted).
    if (const QWidget* const view = Viewport())
        if (!NearTheView(0) && NearTheView(view->height()))
            if (auto* const layer = qobject_cast<DataItemRowsLayer*>(parentWidget()))
                layer->PlanPrepareAhead();
}

void DataItemWidget::Refresh(bool full)
{
    itemState = StateOf(Role(ItemStateRole));
    if (itemState == ItemStateJoinedOutput)
        JoinedPage();
    const QVariant status = Role(StatusRole);
    if (!full && status.isValid() && IntOf(status) == Status::STATUS_CONVERTING) {
        // While converting only the status moves; the rest of the row is not rebuilt per step.
        UpdateConversionStatus();
        UpdateIsAuto();
        return;
    }
    ui->arrowWidget->setVisible(itemState != ItemStateJoinedInput);
    UpdateFileInfo();
    UpdateConversionStatus();
    UpdatePreview();
    UpdateIsAuto();
    UpdateFileStreams();
    UpdateOutputFileSize();
    DisableEditableIfNeeded();
    UpdateInputAccess();
}

void DataItemWidget::DisableEditableIfNeeded()
{
    const QVariant status = Role(StatusRole);
    if (!status.isValid())
        return;
    const int value = IntOf(status);
    if (value != Status::STATUS_CANNOT_OPEN && value != Status::STATUS_DAMAGED && value != Status::STATUS_COPY_PROTECTED)
        return;
    for (QWidget* control : std::initializer_list<QWidget*>{ui->audioStreamComboBox, ui->subtitlesStreamComboBox,
                                                            ui->outputicon, ui->qualityWidget, ui->editButton,
                                                            ui->filename, ui->audioicon, ui->subtitleicon})
        control->setEnabled(false);
    ui->preview->SetItemsEnabled(false);
}

void DataItemWidget::UpdateInputAccess()
{
    const QVariant status = Role(StatusRole);
    if (!status.isValid() || !Role(PresetNameRole).isValid())
        return;
    const QVariant container = Role(MediaFileListModel::OutputContainerRole);
    const int value = IntOf(status);
    const bool usable = value != Status::STATUS_ANALYSING && value != Status::STATUS_DAMAGED;
    // The container id, not the localized name: the display name differs by language and wording.
    const std::string id = container.toString().toLower().toUtf8().toStdString();
    const bool hasVideo = ListSize(Role(VideoStreamListRole)) > 1;
    const bool hasAudio = ListSize(Role(AudioStreamListRole)) > 1;
    const bool picture = !hasVideo && Conf::IsImageContainer(id);
    const bool gif = !hasVideo && id == Conf::IFormatFile::FORMAT_GIF;
    const bool audioOutput = !hasAudio && Conf::IsAudioContainer(id);

    ui->qualityWidget->setEnabled(usable);
    ui->editButton->setEnabled(usable && !picture && !gif && !audioOutput);
    ui->outputicon->setEnabled(usable);
    ui->filename->setEnabled(usable);
    ui->preview->SetItemsEnabled(usable);
    if (m_joined)
        m_joined->joinedOutputSizeWidget->UpdateState();
    ui->qualityWidget->UpdateState();
    DisableEditableIfNeeded();
}

void DataItemWidget::OnBlockInterface(bool block)
{
    m_interfaceBlocked = block;
    if (!ui) {
        m_picture = QPixmap();
        update();
        return;
    }
    if (itemState != ItemStateJoinedOutput) {
        ui->preview->SetItemsEnabled(!block);
        ui->editButton->setEnabled(!block);
    }
    DisableEditableIfNeeded();
    UpdateInputAccess();
}

void DataItemWidget::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
        // The picture is taken again.
        m_picture = QPixmap();
        // The stamp's widgets may have other backgrounds now.
        if (m_emptyBackgrounds)
            m_emptyBackgrounds->Forget();
        if (m_fixedParts)
            m_fixedParts->Forget();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::LanguageChange && ui) {
        ui->retranslateUi(this);
        if (m_joined)
            m_joined->retranslateUi(m_joined->joinedFilename->parentWidget());
    }
    if (event->type() == QEvent::LanguageChange) {
        // The row's data object rebuilds its stream labels in the new language.
        emit DataEdited(index, QVariant(), RejectChangesRole);
    }
    QWidget::changeEvent(event);
}

void DataItemWidget::OnThemeChanged()
{
    if (ui)
        UpdatePreview();
    m_picture = QPixmap();
    update();
}

void DataItemWidget::OnRemoveClicked()
{
    emit ItemAboutToRemove(index);
}

void DataItemWidget::OnItemSelectionChanged()
{
    emit ItemSelectionChanged(index);
}

void DataItemWidget::ShowEffectList()
{
    emit EffectListRequested(index);
}

} // namespace Brenic
