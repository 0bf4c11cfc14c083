// The audio track chooser's popup: one check box per track and one for no audio, the preset's track
// limit with its note, and Apply / Cancel. Any close other than Cancel counts as Apply.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <climits>

class QCheckBox;
class Ui_StreamsPanel;

namespace Brenic {

class StreamsPanel : public QWidget {
    Q_OBJECT

public:
    // The limit of a panel that was not given one.
    static constexpr int NoLimit = INT_MAX;

    // The entries setCurrentIndexes ticks on a fresh panel of count entries (the last being no
    // audio) under the limit: each index in turn by the tick rule, indexes without an entry
    // skipped, no audio for an empty list. For showing a choice without building a panel.
    static QVector<int> TicksFor(int count, int limit, const QList<QVariant>& indexes);

    // The panel is a top-level popup: the parent is not used.
    explicit StreamsPanel(QWidget* parent = nullptr);
    ~StreamsPanel() override;

    // One check box per label; the last label is the no-audio entry. Call clear() first.
    void addItems(const QStringList& labels);
    // Deletes every check box; the limit, the preset name and the flags stay.
    void clear();
    void setPresetName(const QString& name);
    void setLimitOfStreams(int limit);
    // Ticks the given entry indexes (ints) through the tick rule; an empty list ticks no audio.
    void setCurrentIndexes(const QList<QVariant>& indexes);

    int countOfCheckedItems() const;
    // Labels of the ticked entries, in entry order.
    QStringList getSelectedItems() const;
    // True while the panel is inside its own hide handling (it must not be deleted then).
    bool IsHiding() const;

public slots:
    void onStateChanged(int state);

signals:
    void currentIndexesChanged(const QVector<int>& indexes);
    void canceled();
    void hiding();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Whether the limit note is due: its text is written at the next paint, its row shown now.
    void SetLimitNote(bool shown);
    QList<QCheckBox*> Boxes() const;
    QCheckBox* NoAudioBox(const QList<QCheckBox*>& boxes) const;
    void OnApplyClicked();
    void OnCancelClicked();

    Ui_StreamsPanel* m_ui;
    int m_limit = NoLimit;
    QString m_presetName;
    bool m_limitNote = false;
    int m_noAudioIndex = INT_MAX;
    bool m_apply = true;
    bool m_hiding = false;
};

} // namespace Brenic
