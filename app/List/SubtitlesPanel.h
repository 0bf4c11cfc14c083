// The subtitle chooser's popup: one radio button per subtitle track and one for no subtitles, a button
// that asks for an external subtitle file, and the subtitle text encodings. Every click takes effect at once.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <climits>

class QRadioButton;
class Ui_SubtitlesPanel;

namespace Brenic {

class SubtitlesPanel : public QWidget {
    Q_OBJECT

public:
    // The panel is a top-level popup: the parent is not used.
    explicit SubtitlesPanel(QWidget* parent = nullptr);
    ~SubtitlesPanel() override;

    // One radio button per label but the last, which is the add-a-file entry. Call clear() first.
    void addItems(const QStringList& labels);
    // Deletes every radio button; the selected text and the indexes stay.
    void clear();
    // Chooses an entry; an index without a button empties the selected text and disables the encodings.
    void setCurrentIndex(int index);
    // Makes the encoding with this stored value (compared case-sensitively) current, if there is one.
    void setCurrentEncoding(QString encoding);
    QString getSelectedItem() const;
    int countOfCheckedItems() const;
    void RefillEncodingCombo();
    // True while the panel is inside its own hide handling (it must not be deleted then).
    bool IsHiding() const;

signals:
    void currentIndexChanged(int index);
    void encodingChanged(const QString& encoding);
    void hiding();

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void onStateChanged(bool state);
    void OnEncodingChanged(int index);
    void onAddSubtitle();

private:
    QList<QRadioButton*> Buttons() const;

    Ui_SubtitlesPanel* m_ui;
    QString m_selectedText;
    int m_addIndex = INT_MAX;
    int m_buttonCount = INT_MAX;
    bool m_hiding = false;
};

} // namespace Brenic
