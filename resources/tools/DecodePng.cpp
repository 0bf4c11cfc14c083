// Decodes one of our PNG pictures at build time into the pixels a pixmap of it holds (Qt's PNG
// reading, then a pixmap's conversion: premultiplied alpha), so that a picture drawn at start costs
// neither decoding nor conversion:
//   reelsmith-decode-png IN.png OUT.pixels [<W>x<H>]
// Given a box, the pixels are those of the pixmap an icon of that picture gives for the box (Qt's own
// smooth scaling, aspect kept), for a picture drawn at start smaller than it is (QT_QPA_PLATFORM=offscreen).
// OUT holds the picture in the ".pixels" form (PixelsFile.h).
#include "PixelsFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s IN.png OUT.pixels [<W>x<H>]\n", argv[0]);
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]), "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    // Only pictures of 32-bit pixels with or without alpha, and no device pixel ratio of their own:
    // the others are left to the PNG reader.
    if (image.format() == QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || image.devicePixelRatio() != 1.0 ||
        (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)) {
        std::fprintf(stderr, "cannot decode %s into plain pixels\n", argv[1]);
        return 1;
    }
    if (argc == 4) {
        const QRegularExpressionMatch box = QRegularExpression("^(\\d+)x(\\d+)$").match(QString::fromLatin1(argv[3]));
        if (!box.hasMatch()) {
            std::fprintf(stderr, "not a box: %s\n", argv[3]);
            return 2;
        }
        // As the program's icons of the picture: a pixmap of its decoded pixels, scaled by the icon.
        QGuiApplication app(argc, argv);
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal, QIcon::Off);
        image = icon.pixmap(QSize(box.captured(1).toInt(), box.captured(2).toInt()), QIcon::Normal, QIcon::Off).toImage();
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    WritePixels(out, image);
    return out.error() == QFile::NoError ? 0 : 1;
}
