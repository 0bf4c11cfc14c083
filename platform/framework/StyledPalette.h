// A widget that is never shown: the style sheet sets its colour properties, and code reads the
// theme's colours from it.
#pragma once

#include <QColor>
#include <QWidget>

namespace Brenic {
namespace Util {

class StyledPalette : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor linkColor READ GetLinkColor WRITE SetLinkColor)
    Q_PROPERTY(QColor textColor READ GetTextColor WRITE SetTextColor)
    Q_PROPERTY(QColor highlightColor READ GetHighlightColor WRITE SetHighlightColor)
public:
    explicit StyledPalette(QWidget* parent = nullptr);

    QColor GetLinkColor() const { return m_linkColor; }
    void SetLinkColor(const QColor& c) { m_linkColor = c; }
    QColor GetTextColor() const { return m_textColor; }
    void SetTextColor(const QColor& c) { m_textColor = c; }
    QColor GetHighlightColor() const { return m_highlightColor; }
    void SetHighlightColor(const QColor& c) { m_highlightColor = c; }

private:
    QColor m_linkColor;
    QColor m_textColor;
    QColor m_highlightColor;
};

} // namespace Util
} // namespace Brenic
