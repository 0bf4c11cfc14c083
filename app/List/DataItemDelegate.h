// The list's item delegate: makes the persistent row widget of every row, wires it to the list
// model, to its own relay signals and to the rows' end of the subtitles conversation, refreshes it
// when its row changes and gives the row height.
// Refreshes are coalesced: a burst of changes to one row refreshes it once, and the waiting rows are
// refreshed a few milliseconds' worth at a time so that the event loop keeps turning.
#pragma once

#include "List/SubtitlesRelay.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTimer>

#include <memory>
#include <string>

namespace Brenic {

class DataItemWidget;

class DataItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit DataItemDelegate(QObject* parent = nullptr);
    ~DataItemDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // A row widget covers its whole row: the rows have no text, icon or check mark of the view's
    // own to leave room for.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Rows waiting for their refresh.
    int PendingRefreshes() const { return m_queued.size(); }
    // The rows' end of the subtitles conversation.
    SubtitlesRelay& Subtitles() { return m_subtitles; }

signals:
    void OutputSizeSliderRequested(const std::string& itemUid, QWidget* anchor);
    void OutputPathEditorRequested(const std::string& itemUid, QWidget* anchor);
    void ShowPlayer();
    void ThemeChanged();
    void BlockingInterfaceSignal(bool block);
    void ItemSelected(const std::string& itemUid) const;

private:
    class PrototypeAfterFirstPaint;

    // The prototype, built when first asked for (or once the first window has been painted).
    DataItemWidget& Prototype() const;
    void QueueRefresh(DataItemWidget* row) const;
    void RefreshSomeRows();

    // Never shown; measures the rows.
    mutable std::unique_ptr<DataItemWidget> m_prototype;
    mutable QList<QPointer<DataItemWidget>> m_pending;
    // The rows in m_pending; a row leaves it when refreshed or destroyed.
    mutable QSet<const QObject*> m_queued;
    mutable QTimer m_refreshTimer;
    SubtitlesRelay m_subtitles;
};

} // namespace Brenic
