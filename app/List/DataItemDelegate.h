// The list's item delegate: makes the persistent row widget of every row, wires it to the list
// model and to its own relay signals, refreshes it when its row changes and gives the row height.
#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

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

signals:
    void OutputSizeSliderRequested(const std::string& itemUid, QWidget* anchor);
    void OutputPathEditorRequested(const std::string& itemUid, QWidget* anchor);
    void ShowPlayer();
    void ThemeChanged();
    void BlockingInterfaceSignal(bool block);
    void ItemSelected(const std::string& itemUid) const;
    void SubtitlesListClearRequested();
    void GotSubtitlesList(const QStringList& list);
    void SubtitlesIndexSelected(int index);
    void EncodingSelected(const QString& encoding);
    void SubtitlesIndexChangedForItem(int index, const std::string& uid);
    void EncodingChangedForItem(const QString& encoding, const std::string& uid);
    void SubtitlesUpdateRequestedForItem(const std::string& uid);

private:
    // Never shown; measures the rows.
    std::unique_ptr<DataItemWidget> m_prototype;
};

} // namespace Brenic
