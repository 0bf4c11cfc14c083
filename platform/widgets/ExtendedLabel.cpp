#include "ExtendedLabel.h"

#include "PlainToolTip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QtMath>
#include <QMouseEvent>

namespace Brenic {
namespace Gui {

const char* const ExtendedLabel::CLICKABLE = "clickable";

// Names and paths arrive here: the clickable base shows them as plain text, never as markup.
ExtendedLabel::ExtendedLabel(QWidget* parent)
    : ClickableLabel(parent)
{
}

void ExtendedLabel::SetOriginalText(const QString& text)
{
    // The same text again changes nothing: no new eliding, no new layout of the parent.
    if (m_hasOriginalText && text == m_originalText && QLabel::text() == m_shownText)
        return;
    m_originalText = text;
    m_hasOriginalText = true;
    m_shownText = QLabel::text();
    UpdateElidedText();
    updateGeometry();
}

QString ExtendedLabel::GetOriginalText() const
{
    return m_originalText;
}

void ExtendedLabel::setDynamicTooltip(bool dynamic)
{
    m_dynamicTooltip = dynamic;
    UpdateElidedText();
}

bool ExtendedLabel::dynamicTooltip() const
{
    return m_dynamicTooltip;
}

bool ExtendedLabel::IsClickable() const
{
    return property(CLICKABLE).toBool();
}

QSize ExtendedLabel::sizeHint() const
{
    const QSize base = QLabel::sizeHint();
    if (!m_hasOriginalText || !pixmap(Qt::ReturnByValue).isNull())
        return base;
    // The hint follows the full text, not the elided one, so that eliding does not shrink the hint.
    // The text's width is rounded up: eliding compares the unrounded width, so a label given a
    // hint rounded to the nearest pixel would cut a text whose width lies just above it.
    const QMargins m = contentsMargins();
    const int width = qCeil(QFontMetricsF(font()).horizontalAdvance(m_originalText)) + m.left() + m.right() +
        2 * margin() + qMax(indent(), 0);
    return QSize(width, base.height());
}

QSize ExtendedLabel::minimumSizeHint() const
{
    if (!m_hasOriginalText || !pixmap(Qt::ReturnByValue).isNull())
        return QLabel::minimumSizeHint();
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ExtendedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateElidedText();
}

void ExtendedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        UpdateElidedText();
}

void ExtendedLabel::UpdateElidedText()
{
    if (!m_hasOriginalText)
        return;
    // A text set with QLabel::setText (a form's translation, say) becomes the full text.
    if (text() != m_shownText)
        m_originalText = text();
    const int available = contentsRect().width() - 2 * margin() - qMax(indent(), 0);
    const QString shown = fontMetrics().elidedText(m_originalText, Qt::ElideRight, qMax(available, 0));
    m_shownText = shown;
    if (text() != shown)
        QLabel::setText(shown);
    if (m_dynamicTooltip)
        setToolTip(shown == m_originalText ? QString() : PlainToolTip(m_originalText));
}

} // namespace Gui
} // namespace Brenic
