// The subtitle chooser of a list row: drawn like a combo box, it opens a SubtitlesPanel under itself and
// shows the chosen entry as its text. Its QComboBox base never holds items. The chooser keeps the
// entries, the choice and the encoding itself; the panel is built the first time it is needed.
#pragma once

#include "List/PanelComboBox.h"

#include <QString>
#include <QStringList>

namespace Brenic {

class SubtitlesPanel;

class ComboBoxForSubtitleStreams : public PanelComboBox {
    Q_OBJECT

public:
    explicit ComboBoxForSubtitleStreams(QWidget* parent = nullptr);
    ~ComboBoxForSubtitleStreams() override;

    // Everything a refresh of the row sets, at once; a refresh that changes nothing does nothing.
    void SetStreams(const QStringList& labels, int index, const QString& encoding);
    void addItems(const QStringList& labels);
    void clear();
    void setCurrentIndex(int index);
    void setCurrentEncoding(QString encoding);
    void showPopupPanel() override;

    QStringList Labels() const { return m_labels; }
    int CurrentIndex() const { return m_currentIndex; }
    bool HasPanel() const { return m_panel != nullptr; }
    // The panel, built (and filled) now if it was not yet.
    SubtitlesPanel* GetPanel();

signals:
    // A panel entry index (this chooser's own signal, not the combo box's).
    void currentIndexChanged(int index);
    void encodingChanged(const QString& encoding);
    void onPopupShown();

protected:
    QWidget* PopupPanel() const override;
    QString FieldText() const override;
    QString PlainFieldToolTip() const override;

private:
    // The chosen entry's text: the panel's while it exists, else the stored entry's (none for the
    // add-a-file entry or an index without an entry).
    QString SelectedText() const;

    SubtitlesPanel* m_panel = nullptr;
    QStringList m_labels;
    int m_currentIndex = -1;
    QString m_encoding;
};

} // namespace Brenic
