#include "framework/StyledPalette.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace Brenic {
namespace Util {

StyledPalette::StyledPalette(QWidget* parent) : QWidget(parent)
{
    setObjectName("styledPalette");
    setAttribute(Qt::WA_DontShowOnScreen);
    // Apply the application style sheet now, so the properties hold the theme's colours.
    ensurePolished();
    // A style sheet cannot colour the links of rich texts (labels, message boxes): they take the
    // palette's, which stays the light theme's dark blue unless the theme's colour is put there.
    if (m_linkColor.isValid()) {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Link, m_linkColor);
        palette.setColor(QPalette::LinkVisited, m_linkColor);
        QApplication::setPalette(palette);
    }
}

} // namespace Util
} // namespace Brenic
