// The subtitle chooser of a list row: drawn like a combo box, it opens a SubtitlesPanel under itself and
// shows the chosen entry as its text. Its QComboBox base never holds items.
#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace Brenic {

class SubtitlesPanel;

class ComboBoxForSubtitleStreams : public QComboBox {
    Q_OBJECT
    // Its "%1" receives the full text when the painted text is shortened.
    Q_PROPERTY(QString tooltipTemplate READ tooltipTemplate WRITE setTooltipTemplate)

public:
    explicit ComboBoxForSubtitleStreams(QWidget* parent = nullptr);
    ~ComboBoxForSubtitleStreams() override;

    void addItems(const QStringList& labels);
    void clear();
    void setCurrentIndex(int index);
    void setCurrentEncoding(QString encoding);
    void showPopupPanel();

    QString tooltipTemplate() const;
    void setTooltipTemplate(const QString& value);

    SubtitlesPanel* GetPanel() const;

signals:
    // A panel entry index (this chooser's own signal, not the combo box's).
    void currentIndexChanged(int index);
    void encodingChanged(const QString& encoding);
    void onPopupShown();

protected slots:
    void onHidePopup();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SubtitlesPanel* m_panel;
    int m_currentIndex = -1;
    QString m_tooltipTemplate;
};

} // namespace Brenic
