/*
 * Paints a progress bar that grows from the bottom edge over a copy of a picture.
 */
#include "MainWindow/TrayProgressPicture.h"

#include <QColor>
#include <QPainter>
#include <QPen>

namespace Brenic {

QRectF TrayProgressBar(const QSize& size, int percent)
{
    const double w = size.width();
    const double h = size.height();
    // At 50 percent of a 32 pixel high picture, filled is 16: the bar starts at y 16 and is 17
    // high.
    const int filled = int(h * (percent / 100.0));
    return QRectF(0.3 * w, h - filled, 0.4 * w, filled + 1);
}

QPixmap DrawTrayProgress(const QPixmap& picture, int percent)
{
    if (percent > 99 || picture.isNull())
        return picture;
    QPixmap drawn = picture;
    QPainter painter(&drawn);
    painter.setPen(QPen(QColor("#804000")));
    painter.setBrush(QColor("#FFFF7F"));
    painter.drawRect(TrayProgressBar(drawn.size(), percent));
    return drawn;
}

} // namespace Brenic
