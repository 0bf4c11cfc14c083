/*
 * Gives the X11 window system an icon picture whose pixels are already in straight alpha.
 * WindowIconPicture decides whether that is needed and returns its argument untouched when it is
 * not. Otherwise StraightAlpha rebuilds the image in small horizontal bands, each below the size
 * at which Qt would use its thread pool.
 */
#include "MainWindow/WindowIconPicture.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstring>

namespace Brenic {

namespace {
// Qt converts an image of fewer bytes than this in one go on the calling thread.
constexpr qsizetype SINGLE_PIECE_BYTES = 8 * 1024;
} // namespace

namespace WindowIconPictureDetail {

QImage StraightAlpha(const QImage& premultiplied)
{
    if (premultiplied.format() != QImage::Format_ARGB32_Premultiplied)
        return premultiplied.convertToFormat(QImage::Format_ARGB32);
    QImage straight(premultiplied.size(), QImage::Format_ARGB32);
    if (straight.isNull())
        return premultiplied.convertToFormat(QImage::Format_ARGB32);
    const int width = premultiplied.width();
    const qsizetype rowBytes = qsizetype(width) * 4;
    // A 100 pixel wide picture has 400 bytes to a row, so a band holds 8192 / 400 = 20 rows. A row
    // longer than 8192 bytes would give 0, and the loop would never advance, hence the minimum of
    // 1.
    const int bandRows = int(std::max<qsizetype>(1, SINGLE_PIECE_BYTES / std::max<qsizetype>(1, premultiplied.bytesPerLine())));
    for (int y = 0; y < premultiplied.height(); y += bandRows) {
        const int rows = std::min(bandRows, premultiplied.height() - y);
        // The band borrows the source's pixels without copying them, so the source must outlive
        // it.
        const QImage band(premultiplied.constScanLine(y), width, rows, premultiplied.bytesPerLine(),
                          QImage::Format_ARGB32_Premultiplied);
        const QImage converted = band.convertToFormat(QImage::Format_ARGB32);
        for (int row = 0; row < rows; ++row)
            std::memcpy(straight.scanLine(y + row), converted.constScanLine(row), size_t(rowBytes));
    }
    // A QImage made from a size and a format starts with default metadata. Without the pixel ratio
    // a high-density icon would be drawn too large.
    straight.setDotsPerMeterX(premultiplied.dotsPerMeterX());
    straight.setDotsPerMeterY(premultiplied.dotsPerMeterY());
    straight.setDevicePixelRatio(premultiplied.devicePixelRatio());
    return straight;
}

} // namespace WindowIconPictureDetail

QPixmap WindowIconPicture(const QPixmap& picture)
{
    // Only X11 converts a window's icon; elsewhere the picture stays as drawing wants it.
    if (picture.isNull() || !picture.hasAlphaChannel() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return picture;
    const QImage image = picture.toImage();
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return picture;
    // Without NoFormatConversion, fromImage could premultiply the pixels again and undo the work.
    return QPixmap::fromImage(WindowIconPictureDetail::StraightAlpha(image), Qt::NoFormatConversion);
}

} // namespace Brenic
