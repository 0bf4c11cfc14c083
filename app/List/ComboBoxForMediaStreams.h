// The audio track chooser of a list row: drawn like a combo box, it opens a StreamsPanel under itself
// and shows the ticked tracks as its text. Its QComboBox base never holds items. The chooser keeps
// the entries and the choice itself; the panel is built the first time it is needed (opened or asked
// for) and from then on refilled in place, never replaced.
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

    // Everything a refresh of the row sets, at once; a refresh that changes nothing does nothing.
    void SetStreams(const QStringList& labels, const QString& presetName, int limit, const QList<QVariant>& indexes);
    void addItems(const QStringList& labels);
    void setPresetName(const QString& name);
    void setLimitOfStreams(int limit);
    void setCurrentIndexes(const QList<QVariant>& indexes);
    // Drops the entries; a built panel stays (open or not) and only loses its boxes.
    void clear();
    void showPopupPanel() override;

    QStringList Labels() const { return m_labels; }
    QString PresetName() const { return m_presetName; }
    QList<QVariant> CurrentIndexes() const { return m_indexes; }
    // Whether the panel was built yet.
    bool HasPanel() const { return m_panel != nullptr; }
    // The panel, built (and filled) now if it was not yet.
    StreamsPanel* GetPanel();

    // The ticked labels joined by ", ", or "No audio" when nothing is ticked.
    static QString FullText(const QStringList& selected);
    // FullText with the count in front when two or more entries are ticked.
    static QString DisplayText(const QStringList& selected);

signals:
    void currentIndexesChanged(const QVector<int>& indexes);
    void audioStreamsChangeCanceled();

protected slots:
    void onHidePopup() override;

protected:
    QWidget* PopupPanel() const override;
    QString FieldText() const override;
    QString FieldFullText() const override;

private:
    // The labels of the ticked entries: the panel's own while it exists (it shows the user's
    // unapplied ticks too), else what the tick rule makes of the stored choice.
    QStringList SelectedLabels() const;
    void ConnectPanel();
    static void DisposePanel(StreamsPanel* panel, bool immediately);

    QStringList m_labels;
    QString m_presetName;
    int m_limit;
    QList<QVariant> m_indexes;
    StreamsPanel* m_panel = nullptr;
};

} // namespace Brenic
