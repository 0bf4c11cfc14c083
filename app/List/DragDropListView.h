// The main window's list of inputs: offers local files dragged in from outside to its observers,
// drags rows inside the list with a picture of the row, and reports current-row and selection changes.
#pragma once

#include <QColor>
#include <QList>
#include <QListView>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>
#include <QPersistentModelIndex>
#include <QStyleOptionViewItem>

#include <limits>

namespace Brenic {
namespace Gui {
class IDragDropEventFilterObserver;
}
}

class DragDropListView : public QListView {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor MEMBER m_backgroundColor DESIGNABLE true)

public:
    explicit DragDropListView(QWidget* parent = nullptr);
    // Stops listening to focus changes first: the base class's destructor moves the focus away,
    // which would otherwise call this view's slot after its own part is gone.
    ~DragDropListView() override;

    void InstallDragDropObserver(Brenic::Gui::IDragDropEventFilterObserver* observer);
    void RemoveDragDropObserver(Brenic::Gui::IDragDropEventFilterObserver* observer);

    // The drag picture of a row: the widget over the background (alpha 220) in a frame of the inverse colour.
    static QPixmap MakeDragPixmap(QWidget* widget, const QColor& background);

    void setModel(QAbstractItemModel* model) override;
    // Lays the rows out as the base class does, but repaints the whole list only when the rows in
    // view changed by it (rows added below the view leave the view as it was).
    void doItemsLayout() override;

signals:
    void currentRowChanged(int row);
    void selectedRowsChanged();
    void ScrollBarVisibilityChanged(bool visible);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // Every row has its widget, and placing them asks for the view's options once per row (to
    // measure it): while the widgets are placed, the options are made once for the whole pass.
    QStyleOptionViewItem viewOptions() const override;
    void updateEditorGeometries() override;
    bool event(QEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    // A row whose data changed and whose height did not is repainted alone: the base class would
    // lay out every row again (visiting every row widget) and repaint the whole list.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;

private slots:
    void OnElementDropped(const QModelIndex& index);
    void OnFocusChanged(QWidget* old, QWidget* now);

private:
    // The rows in view and their places, at a scroll position and viewport size.
    struct RowInView {
        QPersistentModelIndex index;
        QRect place;
    };
    struct RowsInView {
        QVector<RowInView> rows;
        QPoint offset;
        QSize size;
        bool known = false;
    };
    RowsInView LookAtRowsInView() const;
    static bool Same(const RowsInView& a, const RowsInView& b);
    // Whether the row is as high as the view laid it out (where the next row starts shows it).
    bool KeepsItsLaidOutHeight(const QModelIndex& index) const;

    // Offers the drag's local files to the observers; true when one of them accepts it.
    bool OfferFileDrag(QDragMoveEvent* event) const;
    // Accepts a file drag an observer takes and refuses row drags from elsewhere; false leaves
    // the event to the view.
    bool SettleDrag(QDragMoveEvent* event) const;
    // Repaints the widget that covers the row, if it has one.
    void RepaintRow(const QModelIndex& index);
    // The list's paint covers its whole area with its background colour. Where that colour is
    // opaque the viewport is marked as painting every pixel itself, so that neither the windows
    // and containers behind it nor its own styled background are painted first, only to be
    // painted over.
    void UpdateViewportOpaque();
    // Rows taken away, moved, or put before others move the rows below them: the row widgets are moved before the
    // list is painted again, not in the view's own later layout, so that no frame shows a row's
    // widget at its former place over another row's. Until then the list is not painted at all,
    // not even by a repaint that something does at once (a check box that was clicked): a frame
    // shows the list as it was or as it is, never half of each.
    void PlaceRowsBeforeNextPaint();
    void OnRowsAboutToBeInserted(const QModelIndex& parent, int start, int end);

    QList<Brenic::Gui::IDragDropEventFilterObserver*> m_observers;
    QColor m_backgroundColor;
    bool m_scrollBarVisible = false;
    QPoint m_pressPosition;
    bool m_placingRows = false;
    QStyleOptionViewItem m_placingOptions;
    bool m_placeRowsPosted = false;
    bool m_paintsHeld = false;
    // The rows in view as the last layout left them, and the rows whose data changed since in a
    // way that asked for a layout.
    RowsInView m_laidOut;
    int m_changedFirst = std::numeric_limits<int>::max();
    int m_changedLast = -1;
};
