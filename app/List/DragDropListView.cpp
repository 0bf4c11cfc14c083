#include "List/DragDropListView.h"

#include <QApplication>

#include "widgets/IDragDropEventFilterObserver.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

std::string LocalPath(const QUrl& url)
{
    return url.toLocalFile().toUtf8().toStdString();
}

const QEvent::Type placeRowsEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

DragDropListView::DragDropListView(QWidget* parent)
    : QListView(parent)
{
    connect(qApp, &QApplication::focusChanged, this, &DragDropListView::OnFocusChanged);
}

DragDropListView::~DragDropListView()
{
    disconnect(qApp, &QApplication::focusChanged, this, &DragDropListView::OnFocusChanged);
}

void DragDropListView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* const old = this->model()) {
        disconnect(old, &QAbstractItemModel::rowsAboutToBeInserted, this, &DragDropListView::OnRowsAboutToBeInserted);
        disconnect(old, &QAbstractItemModel::rowsAboutToBeMoved, this, &DragDropListView::PlaceRowsBeforeNextPaint);
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, &DragDropListView::PlaceRowsBeforeNextPaint);
        disconnect(old, &QAbstractItemModel::rowsMoved, this, &DragDropListView::PlaceRowsBeforeNextPaint);
    }
    QListView::setModel(model);
    // The removal's and move's own ends after the view's handlers, which ask for its delayed layout.
    if (model) {
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &DragDropListView::OnRowsAboutToBeInserted);
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, &DragDropListView::PlaceRowsBeforeNextPaint);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &DragDropListView::PlaceRowsBeforeNextPaint);
        connect(model, &QAbstractItemModel::rowsMoved, this, &DragDropListView::PlaceRowsBeforeNextPaint);
    }
}

void DragDropListView::OnRowsAboutToBeInserted(const QModelIndex& parent, int start, int)
{
    // Rows added at the end move nothing (adding files appends them, many at a time).
    if (model() && start < model()->rowCount(parent))
        PlaceRowsBeforeNextPaint();
}

void DragDropListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // Before the removed rows' widgets are hidden.
    PlaceRowsBeforeNextPaint();
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void DragDropListView::PlaceRowsBeforeNextPaint()
{
    if (!m_paintsHeld && viewport()->updatesEnabled()) {
        m_paintsHeld = true;
        viewport()->setUpdatesEnabled(false);
    }
    // The view lays its rows out on a timer, which runs after the paint that the hidden or moved
    // widgets ask for. An event of high priority comes before that paint; several changes in one
    // turn share it.
    if (m_placeRowsPosted)
        return;
    m_placeRowsPosted = true;
    QCoreApplication::postEvent(this, new QEvent(placeRowsEvent), Qt::HighEventPriority);
}

bool DragDropListView::event(QEvent* event)
{
    if (event->type() == placeRowsEvent) {
        m_placeRowsPosted = false;
        executeDelayedItemsLayout();
        if (m_paintsHeld) {
            m_paintsHeld = false;
            // Asks for the whole list to be painted.
            viewport()->setUpdatesEnabled(true);
        }
        return true;
    }
    return QListView::event(event);
}

void DragDropListView::InstallDragDropObserver(Brenic::Gui::IDragDropEventFilterObserver* observer)
{
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void DragDropListView::RemoveDragDropObserver(Brenic::Gui::IDragDropEventFilterObserver* observer)
{
    m_observers.removeAll(observer);
}

QPixmap DragDropListView::MakeDragPixmap(QWidget* widget, const QColor& background)
{
    QColor fill = background;
    fill.setAlpha(220);
    QPixmap pixmap(widget->size());
    pixmap.fill(fill);
    widget->render(&pixmap, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);

    QPainter painter(&pixmap);
    painter.setBrush(Qt::NoBrush);
    const QColor frame(255 - fill.red(), 255 - fill.green(), 255 - fill.blue(), fill.alpha() / 2);
    painter.setPen(QPen(frame, 2));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(pixmap.width() - 1, pixmap.height() - 1)));
    return pixmap;
}

bool DragDropListView::OfferFileDrag(QDragMoveEvent* event) const
{
    const QList<QUrl> urls = event->mimeData()->urls();
    for (auto url = urls.crbegin(); url != urls.crend(); ++url) {
        const std::string path = LocalPath(*url);
        for (Brenic::Gui::IDragDropEventFilterObserver* observer : m_observers) {
            if (observer->HandleFileDrag(path))
                return true;
        }
    }
    return false;
}

bool DragDropListView::SettleDrag(QDragMoveEvent* event) const
{
    if (event->mimeData()->hasUrls() && OfferFileDrag(event)) {
        event->acceptProposedAction();
        return true;
    }
    // Rows are only reordered by drags that started in this list.
    if (!event->mimeData()->hasUrls() && event->source() != this) {
        event->ignore();
        return true;
    }
    return false;
}

void DragDropListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!SettleDrag(event))
        QAbstractItemView::dragEnterEvent(event);
}

void DragDropListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!SettleDrag(event))
        QListView::dragMoveEvent(event);
}

void DragDropListView::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        // Another application's row payload must not reorder this list.
        if (event->source() != this) {
            event->ignore();
            return;
        }
        QListView::dropEvent(event);
        return;
    }
    const QList<QUrl> urls = event->mimeData()->urls();
    for (auto url = urls.crbegin(); url != urls.crend(); ++url) {
        const std::string path = LocalPath(*url);
        for (Brenic::Gui::IDragDropEventFilterObserver* observer : m_observers)
            observer->HandleFileDrop(path);
    }
    event->acceptProposedAction();
}

void DragDropListView::startDrag(Qt::DropActions supportedActions)
{
    if (!model())
        return;
    const QModelIndex current = currentIndex();
    QMimeData* const data = model()->mimeData(QModelIndexList{current});
    if (!data)
        return;
    auto* const drag = new QDrag(this);
    if (QWidget* const rowWidget = indexWidget(current)) {
        drag->setPixmap(MakeDragPixmap(rowWidget, m_backgroundColor));
        // Keep the picture under the pointer where the row was grasped.
        drag->setHotSpot(m_pressPosition - rowWidget->mapTo(viewport(), QPoint()));
    }
    drag->setMimeData(data);
    // The model moves the row itself when the drop reaches it; nothing is removed here.
    drag->exec(supportedActions, Qt::MoveAction);
}

void DragDropListView::mousePressEvent(QMouseEvent* event)
{
    m_pressPosition = event->pos();
    QListView::mousePressEvent(event);
}

void DragDropListView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right || (key == Qt::Key_Space && event->modifiers() == Qt::NoModifier)) {
        // Left to the parent (the main window's own shortcuts).
        event->ignore();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

QStyleOptionViewItem DragDropListView::viewOptions() const
{
    return m_placingRows ? m_placingOptions : QListView::viewOptions();
}

void DragDropListView::updateEditorGeometries()
{
    if (m_placingRows) {
        QListView::updateEditorGeometries();
        return;
    }
    m_placingOptions = QListView::viewOptions();
    struct Placing {
        bool& flag;
        explicit Placing(bool& f) : flag(f) { flag = true; }
        ~Placing() { flag = false; }
    } placing(m_placingRows);
    QListView::updateEditorGeometries();
}

void DragDropListView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        painter.setPen(Qt::transparent);
        painter.setBrush(QBrush(m_backgroundColor, Qt::SolidPattern));
        painter.drawRect(viewport()->rect());
    }
    // The colour is the style sheet's, set when the view is polished: the paints from the next
    // one on follow it.
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent) != QBrush(m_backgroundColor, Qt::SolidPattern).isOpaque())
        QTimer::singleShot(0, this, &DragDropListView::UpdateViewportOpaque);
    const bool visible = verticalScrollBar()->isVisible();
    if (visible != m_scrollBarVisible) {
        m_scrollBarVisible = visible;
        emit ScrollBarVisibilityChanged(visible);
    }
    QListView::paintEvent(event);
}

void DragDropListView::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    // A new style sheet may give the list another colour, before the list is painted in it.
    if (event->type() == QEvent::StyleChange)
        UpdateViewportOpaque();
}

void DragDropListView::UpdateViewportOpaque()
{
    const bool opaque = QBrush(m_backgroundColor, Qt::SolidPattern).isOpaque();
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void DragDropListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    emit currentRowChanged(current.row());
    QListView::currentChanged(current, previous);
    RepaintRow(previous);
    RepaintRow(current);
}

void DragDropListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!currentIndex().isValid() && !selected.indexes().isEmpty())
        selectionModel()->setCurrentIndex(selected.indexes().first(), QItemSelectionModel::Current);
    QListView::selectionChanged(selected, deselected);
    // The row widgets cover the rows and paint their selection themselves.
    for (const QItemSelection* changed : {&selected, &deselected})
        for (const QModelIndex& index : changed->indexes())
            RepaintRow(index);
    emit selectedRowsChanged();
}

void DragDropListView::RepaintRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (QWidget* const row = indexWidget(index))
        row->update();
}

void DragDropListView::OnFocusChanged(QWidget* old, QWidget* now)
{
    // The current row shows its frame while the focus is in the list.
    const bool had = old && (old == this || isAncestorOf(old));
    const bool has = now && (now == this || isAncestorOf(now));
    if (had != has)
        RepaintRow(currentIndex());
}

void DragDropListView::OnElementDropped(const QModelIndex& index)
{
    selectionModel()->select(index, QItemSelectionModel::Select);
    setCurrentIndex(index);
}

void DragDropListView::doItemsLayout()
{
    QWidget* const area = viewport();
    if (m_paintsHeld || !isVisible() || !area->updatesEnabled()) {
        QListView::doItemsLayout();
        m_laidOut = LookAtRowsInView();
        return;
    }
    // The base class repaints the whole list after every layout. Its own request is held back (the
    // viewport's flag alone: the row widgets and their layer still ask for what they change
    // themselves, shown, hidden or moved), and the list is repainted whole only if the rows in view
    // are not where they were.
    area->setAttribute(Qt::WA_UpdatesDisabled, true);
    QListView::doItemsLayout();
    area->setAttribute(Qt::WA_UpdatesDisabled, false);
    const RowsInView now = LookAtRowsInView();
    // Rows whose data changed while this layout was pending had their repaint left to it.
    bool changedInView = false;
    for (const RowInView& row : now.rows)
        changedInView = changedInView || (row.index.row() >= m_changedFirst && row.index.row() <= m_changedLast);
    m_changedFirst = std::numeric_limits<int>::max();
    m_changedLast = -1;
    if (changedInView || !Same(now, m_laidOut))
        area->update();
    m_laidOut = now;
}

DragDropListView::RowsInView DragDropListView::LookAtRowsInView() const
{
    RowsInView look;
    if (!model())
        return look;
    const QRect area = viewport()->rect();
    look.offset = QPoint(horizontalOffset(), verticalOffset());
    look.size = area.size();
    look.known = true;
    for (QModelIndex index = indexAt(QPoint(area.width() / 2, area.top())); index.isValid();
         index = model()->index(index.row() + 1, index.column(), index.parent())) {
        const QRect place = visualRect(index);
        if (place.top() > area.bottom())
            break;
        look.rows.append({QPersistentModelIndex(index), place});
    }
    return look;
}

bool DragDropListView::Same(const RowsInView& a, const RowsInView& b)
{
    if (!a.known || !b.known || a.offset != b.offset || a.size != b.size || a.rows.size() != b.rows.size())
        return false;
    for (int i = 0; i < a.rows.size(); ++i) {
        const RowInView& x = a.rows.at(i);
        const RowInView& y = b.rows.at(i);
        if (!x.index.isValid() || x.index != y.index || x.place != y.place)
            return false;
    }
    return true;
}

void DragDropListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QVector<int>& roles)
{
    if (topLeft.isValid() && topLeft == bottomRight && topLeft.parent() == rootIndex() &&
        topLeft.column() == modelColumn() && KeepsItsLaidOutHeight(topLeft)) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    if (topLeft.isValid() && bottomRight.isValid()) {
        m_changedFirst = std::min(m_changedFirst, topLeft.row());
        m_changedLast = std::max(m_changedLast, bottomRight.row());
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
}

bool DragDropListView::KeepsItsLaidOutHeight(const QModelIndex& index) const
{
    if (!model() || viewMode() != ListMode || flow() != TopToBottom || isWrapping() || isRowHidden(index.row()))
        return false;
    // The row's rectangle has the height its item asks for now; where the next row starts (or the
    // rows end) follows the height it was laid out with, the spacing around it included.
    const QRect place = rectForIndex(index);
    if (!place.isValid())
        return false;
    const QModelIndex next = model()->index(index.row() + 1, index.column(), index.parent());
    if (!next.isValid())
        return contentsSize().height() - place.top() == place.height() + spacing();
    if (isRowHidden(next.row()))
        return false;
    return rectForIndex(next).top() - place.top() == place.height() + 2 * spacing();
}
