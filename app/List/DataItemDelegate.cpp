#include "List/DataItemDelegate.h"

#include "List/DataItemWidget.h"
#include "List/MediaFileItemRole.h"
#include "List/MediaFileListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

namespace Brenic {

namespace {

const int joinedOutputRowHeight = 48;
// How long one turn of the event loop may spend refreshing waiting rows.
const qint64 refreshBudgetMs = 8;

// Finds out which of the stamp's backgrounds draw nothing in a turn of its own once the list has
// been painted as part of its shown window: not before the window's first paint is through (the
// start would wait for it), and not in the turn that lists and paints the first rows added.
class StampBackgroundsAfterPaint : public QObject {
public:
    explicit StampBackgroundsAfterPaint(QWidget* viewport) : QObject(viewport), m_viewport(viewport)
    {
        const QWindow* const window = viewport->window()->windowHandle();
        if (viewport->isVisible() && window && window->isExposed())
            FindOutNext();
        else
            viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Paint && m_viewport->isVisible()) {
            m_viewport->removeEventFilter(this);
            FindOutNext();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void FindOutNext()
    {
        QTimer::singleShot(0, this, [this] {
            DataItemWidget::FindOutStampBackgroundsIn(m_viewport);
            deleteLater();
        });
    }

    QWidget* const m_viewport;
};

} // namespace

// Builds the delegate's prototype row, and the stamps of the views showing its rows, once the first
// window has been painted: the row's form is the costliest thing the list makes, and the start of
// the program does not need it, only the first rows added do.
class DataItemDelegate::PrototypeAfterFirstPaint : public QObject {
public:
    explicit PrototypeAfterFirstPaint(DataItemDelegate* delegate) : QObject(delegate), m_delegate(delegate)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_posted && event->type() == QEvent::Paint) {
            m_posted = true;
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_delegate->Prototype();
                // The stamps that paint the rows of the views showing this delegate's rows, each
                // in a turn of its own: otherwise the first rows added build it in the turn that
                // lists them.
                for (QWidget* const widget : QApplication::allWidgets()) {
                    auto* const view = qobject_cast<QAbstractItemView*>(widget);
                    if (view && view->itemDelegate() == m_delegate)
                        QTimer::singleShot(0, view->viewport(), [viewport = view->viewport()] {
                            DataItemWidget::PrepareStampIn(viewport);
                            new StampBackgroundsAfterPaint(viewport);
                        });
                }
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DataItemDelegate* m_delegate;
    bool m_posted = false;
};

DataItemDelegate::DataItemDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    if (qApp)
        new PrototypeAfterFirstPaint(this);
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &DataItemDelegate::RefreshSomeRows);
}

DataItemDelegate::~DataItemDelegate() = default;

QSize DataItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    QSize size = Prototype().sizeHint();
    if (StateOf(index.data(ItemStateRole)) == ItemStateJoinedOutput)
        size.setHeight(joinedOutputRowHeight);
    return size;
}

QWidget* DataItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The rows sit on the viewport's rows layer: scrolling moves the layer, not every row.
    auto* const row = new DataItemWidget(index, DataItemRowsLayer::In(parent));
    // Where the view puts its own editors in the focus chain: right after the view.
    if (auto* const view = qobject_cast<QAbstractItemView*>(parent ? parent->parentWidget() : nullptr))
        QWidget::setTabOrder(view, row);
    auto* const self = const_cast<DataItemDelegate*>(this);
    auto* const model = qobject_cast<MediaFileListModel*>(const_cast<QAbstractItemModel*>(index.model()));

    if (model) {
        connect(row, &DataItemWidget::ItemAboutToRemove, model,
                qOverload<const QPersistentModelIndex&>(&MediaFileListModel::RemoveItem));
        connect(row, &DataItemWidget::EffectListRequested, model, &MediaFileListModel::ShowEffectList);
    }
    connect(row, &DataItemWidget::OutputSizeSliderRequested, self, &DataItemDelegate::OutputSizeSliderRequested);
    connect(row, &DataItemWidget::OutputPathEditorRequested, self, &DataItemDelegate::OutputPathEditorRequested);
    if (model) {
        connect(row, &DataItemWidget::DataEdited, model, &MediaFileListModel::UpdateData);
        connect(row, &DataItemWidget::ShowPlayer, model, &MediaFileListModel::ShowPlayer);
        connect(row, &DataItemWidget::ShowEditor, model, &MediaFileListModel::ShowEditor);
        connect(row, &DataItemWidget::OpenAudioEditor, model, &MediaFileListModel::OpenAudioEditor);
    }
    connect(self, &DataItemDelegate::BlockingInterfaceSignal, row, &DataItemWidget::OnBlockInterface);
    connect(self, &DataItemDelegate::ThemeChanged, row, &DataItemWidget::OnThemeChanged);
    connect(row, &DataItemWidget::ItemSelectionChanged, self, [self](const QPersistentModelIndex& selected) {
        emit self->ItemSelected(selected.data(ItemUidRole).toString().toUtf8().toStdString());
    });
    SubtitlesRelay* const subtitles = &self->m_subtitles;
    connect(row, &DataItemWidget::SubtitlesListClearRequested, subtitles, &SubtitlesRelay::SubtitlesListClearRequested);
    connect(row, &DataItemWidget::GotSubtitlesList, subtitles, &SubtitlesRelay::GotSubtitlesList);
    connect(row, &DataItemWidget::SubtitlesIndexSelected, subtitles, &SubtitlesRelay::SubtitlesIndexSelected);
    connect(row, &DataItemWidget::EncodingSelected, subtitles, &SubtitlesRelay::EncodingSelected);
    connect(subtitles, &SubtitlesRelay::SubtitlesIndexChangedForItem, row,
            &DataItemWidget::OnSubtitilesStreamCurrentIndexChangedForItem);
    connect(subtitles, &SubtitlesRelay::EncodingChangedForItem, row,
            &DataItemWidget::OnSubtitilesStreamEncodingChangedForItem);
    connect(subtitles, &SubtitlesRelay::SubtitlesUpdateRequestedForItem, row,
            &DataItemWidget::OnSubtitlesUpdateRequsetForItem);
    if (model)
        connect(row, &DataItemWidget::PausePlayback, model, &MediaFileListModel::PausePlayback);

    connect(row, &QObject::destroyed, self, [self](QObject* gone) { self->m_queued.remove(gone); });

    row->Update();
    // The stamp is made in this turn of the event loop, not in the one that paints the first rows.
    row->PrepareStamp();
    return row;
}

DataItemWidget& DataItemDelegate::Prototype() const
{
    if (!m_prototype) {
        m_prototype = std::make_unique<DataItemWidget>(QModelIndex(), nullptr);
        // The prototype keeps its form: the rows' height is its form's.
        m_prototype->GetUi();
    }
    return *m_prototype;
}

void DataItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    auto* const row = qobject_cast<DataItemWidget*>(editor);
    if (!row)
        return;
    // A form left showing its item's former state (a joined input's, say, once join mode is off)
    // would be painted so until the coalesced refresh: it is refreshed now.
    if (row->FormShowsOtherState())
        row->Update();
    else
        QueueRefresh(row);
}

void DataItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    if (editor)
        DataItemRowsLayer::Place(editor, option.rect);
}

void DataItemDelegate::QueueRefresh(DataItemWidget* row) const
{
    if (m_queued.contains(row))
        return;
    m_queued.insert(row);
    m_pending.append(row);
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void DataItemDelegate::RefreshSomeRows()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_pending.isEmpty() && clock.elapsed() < refreshBudgetMs) {
        const QPointer<DataItemWidget> row = m_pending.takeFirst();
        m_queued.remove(row.data());
        if (row)
            row->Update();
    }
    if (!m_pending.isEmpty())
        m_refreshTimer.start();
}

} // namespace Brenic
