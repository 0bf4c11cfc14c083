// The audio track chooser of a list row: drawn like a combo box, it opens a StreamsPanel under itself
// and shows the ticked tracks as its text. Its QComboBox base never holds items.
#pragma once

#include "List/PanelComboBox.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Brenic {

class StreamsPanel;

class ComboBoxForMediaStreams : public PanelComboBox {
    Q_OBJECT

public:
    explicit ComboBoxForMediaStreams(QWidget* parent = nullptr);
    ~ComboBoxForMediaStreams() override;

    void addItems(const QStringList& labels);
    void setPresetName(const QString& name);
    void setLimitOfStreams(int limit);
    void setCurrentIndexes(const QList<QVariant>& indexes);
    // Keeps an open panel (only its boxes go); replaces a hidden one.
    void clear();
    // Replaces the panel by a fresh one.
    void reset();
    void showPopupPanel() override;


    StreamsPanel* GetPanel() const;

    // The ticked labels joined by ", ", or "No audio" when nothing is ticked.
    static QString FullText(const QStringList& selected);
    // FullText with the count in front when two or more entries are ticked.
    static QString DisplayText(const QStringList& selected);

signals:
    void currentIndexesChanged(const QVector<int>& indexes);
    void audioStreamsChangeCanceled();

protected slots:
    void onHidePopup();

protected:
    QWidget* PopupPanel() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ConnectPanel();
    static void DisposePanel(StreamsPanel* panel, bool immediately);

    StreamsPanel* m_panel = nullptr;
};

} // namespace Brenic
