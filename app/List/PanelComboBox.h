// Base of the row choosers: drawn like a combo box, it opens a popup panel of its own under itself
// instead of a list, paints the panel's choice as its text and explains a shortened text in its
// tool tip. Its QComboBox base never holds items.
#pragma once

#include <QComboBox>
#include <QString>

namespace Brenic {

class PanelComboBox : public QComboBox {
    Q_OBJECT
    // One "%1" in it receives the full text when the painted text is shortened or prefixed.
    Q_PROPERTY(QString tooltipTemplate READ tooltipTemplate WRITE setTooltipTemplate)

public:
    explicit PanelComboBox(QWidget* parent = nullptr);

    QString tooltipTemplate() const { return m_tooltipTemplate; }
    void setTooltipTemplate(const QString& value);

    virtual void showPopupPanel() = 0;

protected:
    // The panel, null until it was first needed.
    virtual QWidget* PopupPanel() const = 0;
    // A press while the panel is open closes it; otherwise it opens the panel.
    void mousePressEvent(QMouseEvent* event) override;
    // Draws the frame and the text elided to the field; returns the text as drawn.
    QString PaintText(const QString& text);
    // The tool tip for a full text that the field shortened.
    QString FullTextToolTip(const QString& full) const;

private:
    QString m_tooltipTemplate;
};

} // namespace Brenic
