// The program's own dark theme for the scope of a test, and how well a check box or radio button's
// indicator stands out from what is drawn around it in that theme.
#pragma once

#include "Application/ApplicationResources.h"
#include "framework/ResourcePaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cstdlib>

namespace Brenic {
namespace Test {

// Loads the theme's style sheet into the application; the plain look comes back at the end.
class ScopedDarkTheme {
public:
    ScopedDarkTheme() : m_palette(QApplication::palette())
    {
        InitializeApplicationResources();
        QFile sheet((App::GetPathToResources() / ioPath("themes/Dark/style.qss")).ToQString());
        m_loaded = sheet.open(QIODevice::ReadOnly);
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
    ~ScopedDarkTheme()
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(m_palette);
    }
    bool Loaded() const { return m_loaded; }

private:
    QPalette m_palette;
    bool m_loaded = false;
};

// The largest grey-level difference between a pixel of the button's indicator and the pixel just
// left of the indicator, in the picture of the button's window: about 0 for an indicator that
// cannot be told from the page, 100 and more for one drawn to be seen. The window must be shown.
inline int IndicatorContrast(QAbstractButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    const bool check = qobject_cast<QCheckBox*>(&button) != nullptr;
    const QRect inButton = button.style()->subElementRect(
        check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, &button);
    QWidget* window = button.window();
    const QImage shot = window->grab().toImage();
    const qreal scale = shot.width() / qreal(std::max(1, window->width()));
    const QPoint origin = button.mapTo(window, inButton.topLeft());
    const QRect rect(QPoint(int(origin.x() * scale), int(origin.y() * scale)), inButton.size() * scale);
    const int outside = qGray(shot.pixel(std::max(0, rect.left() - 2), rect.center().y()));
    int most = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (shot.rect().contains(x, y))
                most = std::max(most, std::abs(qGray(shot.pixel(x, y)) - outside));
    return most;
}

} // namespace Test
} // namespace Brenic
