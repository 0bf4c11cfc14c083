// Reading the program's pictures.
//
// Qt, asked for a picture without being told its format, loads every image-format plugin it has
// (GIF, JPEG, TIFF, WebP, ... each with its libraries) to ask each whether it reads the file, even
// for a ".png"; and an icon made from a file decodes the file at once, even for a menu nobody opens.
// Here, from the moment this library is part of the program:
// - every icon made from a ".png" file (ours, the forms', the style sheet's and Qt's own standard
//   icons) reads the file as PNG with no format detection, and decodes it when the icon is first
//   drawn or measured; the same picture is decoded once and shared. Asked for a pixmap of a size
//   the build fitted the picture into (FittedPicture), the icon gives those pixels undecoded. The icon behaves as Qt's own
//   icon of that file does (sizes, modes, states, the "@2x" files of high-DPI screens). A ".png" file
//   that holds another format is read as Qt reads it, with every plugin.
// - ReadPicture / PicturePixmap / PictureIcon read a picture by path the same way, with the SVG
//   pictures that have a rendering at their own size made at build time (":/own-size/...") read from
//   it, and the other SVG icons parsed when first drawn.
// Pictures from elsewhere (the user's images, thumbnails) keep full format support.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace Brenic {
namespace Util {

// The picture at path as Qt's own reader gives it (QImage(path)).
QImage ReadPicture(const QString& path);

// The picture at path as QPixmap(path) gives it.
QPixmap PicturePixmap(const QString& path);

// The PNG resource at path fitted into box, as an icon made of PicturePixmap(path) gives the pixmap
// of that size at one device pixel per pixel (smoothly scaled, its aspect kept), when the build
// made those pixels (":/fitted/<W>x<H>/<path>.pixels"); a null pixmap otherwise.
QPixmap FittedPicture(const QString& path, const QSize& box);

// The pixmap FittedPicture(path, box) gives, drawn smoothly scaled (QPainter's
// SmoothPixmapTransform) over a whole transparent rectangle of size, its aspect not kept, when the
// build made those pixels (":/stretched/<SW>x<SH>/fitted/<W>x<H>/<path>.pixels"); a null pixmap
// otherwise. Drawn unscaled at a whole pixel over any background, it gives the pixels the scaled
// draw gives there.
QPixmap StretchedFittedPicture(const QString& path, const QSize& box, const QSize& size);

// The icon QIcon(path) gives; an SVG one made only when it is first drawn or measured.
QIcon PictureIcon(const QString& path);

// The resource the build rendered an SVG resource into at its own size, or an empty string.
QString OwnSizeRendering(const QString& svgPath);

} // namespace Util
} // namespace Brenic
