/*
 * Paints the current colour as the button's icon and turns a click into a choice of another one.
 * The click hands the colour, made opaque, to the installed chooser or else to the dialog. A valid
 * answer that differs goes through setColor, which repaints the icon, and then out as
 * changedColor. The chooser is shared by all pickers.
 */
#include "widgets/RColorPicker.h"

#include <QColorDialog>
#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace Brenic {
namespace Gui {

namespace {

// Built at the first call, so a chooser can be set before any picker exists.
RColorPicker::Chooser& CurrentChooser()
{
    static RColorPicker::Chooser chooser;
    return chooser;
}

} // namespace

RColorPicker::RColorPicker(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, &RColorPicker::OnClicked);
    UpdateSwatch();
}

void RColorPicker::setColor(const QColor& color)
{
    m_color = color;
    UpdateSwatch();
}

void RColorPicker::SetChooser(Chooser chooser)
{
    CurrentChooser() = std::move(chooser);
}

void RColorPicker::changeEvent(QEvent* event)
{
    // The swatch's frame follows the palette, and a disabled button shows a faded swatch.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        UpdateSwatch();
    QToolButton::changeEvent(event);
}

void RColorPicker::OnClicked()
{
    // The colour is chosen opaque: what uses it decides its transparency.
    QColor opaque = m_color;
    opaque.setAlpha(255);
    const QColor chosen = CurrentChooser() ? CurrentChooser()(opaque, this)
                                           : QColorDialog::getColor(opaque, this, text());
    if (!chosen.isValid())
        return;
    // QColor's == also compares the colour model, so an HSV answer would differ from the same
    // colour in RGB.
    QColor picked = chosen.toRgb();
    picked.setAlpha(255);
    if (picked == opaque)
        return;
    // Set before the signal, so a slot that reads color() gets the new colour.
    setColor(picked);
    emit changedColor(picked);
}

void RColorPicker::UpdateSwatch()
{
    const int side = 16;
    QPixmap swatch(side, side);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    QColor fill = m_color.isValid() ? m_color : QColor(Qt::white);
    fill.setAlpha(255);
    if (!isEnabled())
        fill.setAlpha(96);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(fill);
    // A one-pixel outline covers a pixel more than the given size: 15 fills all 16.
    painter.drawRect(0, 0, side - 1, side - 1);
    painter.end();
    setIcon(QIcon(swatch));
    setIconSize(QSize(side, side));
}

} // namespace Gui
} // namespace Brenic
