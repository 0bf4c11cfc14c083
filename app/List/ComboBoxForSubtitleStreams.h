// The subtitle chooser of a list row: drawn like a combo box, it opens a SubtitlesPanel under itself and
// shows the chosen entry as its text. Its QComboBox base never holds items.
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

    void addItems(const QStringList& labels);
    void clear();
    void setCurrentIndex(int index);
    void setCurrentEncoding(QString encoding);
    void showPopupPanel() override;


    SubtitlesPanel* GetPanel() const;

signals:
    // A panel entry index (this chooser's own signal, not the combo box's).
    void currentIndexChanged(int index);
    void encodingChanged(const QString& encoding);
    void onPopupShown();

protected slots:
    void onHidePopup();

protected:
    QWidget* PopupPanel() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    SubtitlesPanel* m_panel;
    int m_currentIndex = -1;
};

} // namespace Brenic
