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

protected slots:
    // The panel is hiding: the chooser closes its popup state.
    virtual void onHidePopup();

protected:
    // The panel, null until it was first needed.
    virtual QWidget* PopupPanel() const = 0;
    // The text the field shows, and the whole choice it stands for (the tool tip tells it when the
    // field shows less).
    virtual QString FieldText() const = 0;
    virtual QString FieldFullText() const { return FieldText(); }
    // The tool tip while the field shows the whole choice.
    virtual QString PlainFieldToolTip() const { return QString(); }
    // A press while the panel is open closes it; otherwise it opens the panel.
    void mousePressEvent(QMouseEvent* event) override;
    // Draws the frame and the field's text, elided to the field, and sets the tool tip.
    void paintEvent(QPaintEvent* event) override;
    // Gives the panel the focus (the chooser stands in for it) and shows it under the chooser, right
    // edges aligned.
    void ShowPanelBelow(QWidget* panel);

private:
    QString m_tooltipTemplate;
};

} // namespace Brenic
