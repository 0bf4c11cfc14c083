/*
 * Changes to the time, the maximum, the format list or the force flag made through this class end
 * in UpdateFormat, which lets BestFormat choose and restyles the editor only when the format
 * differs.
 */
#include "widgets/TimeEdit.h"

#include <QKeyEvent>
#include <QLayout>
#include <QStyle>

#include <cstdlib>

namespace Brenic {
namespace Gui {

TimeEdit::TimeEdit(QWidget* parent)
    : QTimeEdit(parent)
{
    setDisplayFormat("HH:mm:ss");
}

// Writes the time in each format, reads it back and measures the difference. For 01:05:30, "mm:ss"
// reads back as 00:05:30, an error of 3600000 ms, while "hh:mm:ss" gives 0 and wins. On a tie the
// earlier format stays.
QString TimeEdit::BestFormat(const QStringList& formats, const QTime& time)
{
    QString best = "hh:mm:ss";
    double bestError = 1e300;
    const QTime shown = time.isValid() ? time : QTime(0, 0);
    for (const QString& format : formats) {
        const QTime parsed = QTime::fromString(shown.toString(format), format);
        // A format that cannot be read back scores just under the starting error, so it still
        // beats the built-in default but loses to any readable one.
        const double error = parsed.isValid() ? std::abs(parsed.msecsTo(shown)) : 1e299;
        if (error < bestError) {
            best = format;
            bestError = error;
        }
    }
    return best;
}

void TimeEdit::setForceMaxtimeFormat(bool force)
{
    m_forceMaxtimeFormat = force;
    UpdateFormat();
}

void TimeEdit::setDisplayFormatList(const QStringList& formats)
{
    m_formats = formats;
    UpdateFormat();
}

void TimeEdit::setStyleTag(const QString& tag)
{
    m_styleTag = tag;
    updateStyle();
}

void TimeEdit::setTime(const QTime& time)
{
    // The base setter is not virtual, so a call through a QTimeEdit pointer would skip the format
    // update.
    QTimeEdit::setTime(time);
    UpdateFormat();
}

void TimeEdit::setMaximumTime(const QTime& time)
{
    QTimeEdit::setMaximumTime(time);
    UpdateFormat();
}

void TimeEdit::UpdateFormat()
{
    if (m_formats.isEmpty())
        return;
    const QString format = BestFormat(m_formats, m_forceMaxtimeFormat ? maximumTime() : time());
    if (format != displayFormat()) {
        // Changing the format keeps the time, but may reset the current section.
        const Section section = currentSection();
        setDisplayFormat(format);
        if (displayedSections() & section)
            setCurrentSection(section);
        updateStyle();
    }
}

void TimeEdit::updateStyle()
{
    style()->unpolish(this);
    style()->polish(this);
    const QLayout* layout = parentWidget() ? parentWidget()->layout() : nullptr;
    // Inside a layout the layout decides the size.
    if (!layout || layout->indexOf(const_cast<TimeEdit*>(this)) < 0)
        adjustSize();
    update();
}

void TimeEdit::keyPressEvent(QKeyEvent* event)
{
    // The base class goes first, so that typed text is taken over before listeners of EnterPressed
    // read the time.
    QTimeEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit EnterPressed();
}

} // namespace Gui
} // namespace Brenic
