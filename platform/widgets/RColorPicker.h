// A colour button: its text beside a swatch of the current colour; a click lets the user pick
// another colour in the colour dialog. Tests install a chooser that answers the dialog instead of
// showing it.
#pragma once

#include <QColor>
#include <QToolButton>

#include <functional>

namespace Brenic {
namespace Gui {

class RColorPicker : public QToolButton {
    Q_OBJECT
public:
    // Answers the colour dialog: the chosen colour, or an invalid one for a cancelled dialog.
    using Chooser = std::function<QColor(const QColor& current, QWidget* parent)>;

    explicit RColorPicker(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // Shows the colour; emits nothing (the user did not choose it).
    void setColor(const QColor& color);

    // Replaces the dialog with a function; an empty function restores the dialog.
    static void SetChooser(Chooser chooser);

signals:
    // The user chose a colour that differs from the current one.
    void changedColor(QColor color);

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnClicked();
    void UpdateSwatch();

    QColor m_color{Qt::white};
};

} // namespace Gui
} // namespace Brenic
