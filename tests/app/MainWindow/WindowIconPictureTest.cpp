// The window icon in the form X11 takes it: Qt's own conversion, done in bands, and drawn or scaled
// it gives the same pixels as the picture it was made of.
#include "MainWindow/WindowIconPicture.h"

#include "util/Pictures.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

static void RegisterWindowIcon()
{
    Q_INIT_RESOURCE(windowicon);
    Q_INIT_RESOURCE(windowicon_decoded);
}

using namespace Brenic;
using WindowIconPictureDetail::StraightAlpha;

namespace {

// Every premultiplied pixel there is: alpha down the rows, each value up to it across.
QImage EveryPremultipliedPixel()
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int alpha = 0; alpha < 256; ++alpha) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(alpha));
        for (int value = 0; value < 256; ++value) {
            const int c = std::min(value, alpha);
            row[value] = qRgba(c, 255 - value <= alpha ? 255 - value : alpha, c / 2, alpha);
        }
    }
    return image;
}

QImage ProductIcon()
{
    RegisterWindowIcon();
    return Util::PicturePixmap(":/desktop/reelsmith.svg").toImage();
}

bool SameBytes(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

} // namespace

TEST(WindowIconPicture, TheBandsGiveQtsOwnConversionOfTheWholePicture)
{
    const QImage icon = ProductIcon();
    ASSERT_EQ(QSize(256, 256), icon.size());
    ASSERT_EQ(QImage::Format_ARGB32_Premultiplied, icon.format());
    const QImage every = EveryPremultipliedPixel();
    struct Case {
        const char* name;
        QImage image;
    } cases[] = {
        {"product icon", icon},
        {"every pixel", every},
        {"rows not a whole band", every.copy(3, 5, 251, 37)},
        {"one pixel", every.copy(200, 100, 1, 1)},
        {"tall and narrow", every.scaled(3, 1000)},
        {"wide", every.scaled(4000, 9)},
    };
    for (const Case& c : cases) {
        const QImage straight = StraightAlpha(c.image);
        EXPECT_EQ(QImage::Format_ARGB32, straight.format()) << c.name;
        EXPECT_TRUE(SameBytes(straight, c.image.convertToFormat(QImage::Format_ARGB32))) << c.name;
    }
}

// What makes the icon look the same everywhere: every premultiplied pixel comes back unchanged
// from the straight form, as Qt premultiplies it to draw it.
TEST(WindowIconPicture, EveryPixelPremultipliesBackToItself)
{
    const QImage every = EveryPremultipliedPixel();
    EXPECT_TRUE(SameBytes(StraightAlpha(every).convertToFormat(QImage::Format_ARGB32_Premultiplied), every));
}

TEST(WindowIconPicture, TheIconGivesAndDrawsThePicturesPixelsAtEverySize)
{
    const QImage icon = ProductIcon();
    const QPixmap picture = QPixmap::fromImage(icon);
    const QPixmap straight = QPixmap::fromImage(StraightAlpha(icon), Qt::NoFormatConversion);
    // The window system takes these pixels as they are.
    EXPECT_EQ(QImage::Format_ARGB32, QIcon(straight).pixmap(QSize(256, 256)).toImage().format());
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage expected = QIcon(picture).pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage given = QIcon(straight).pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(SameBytes(given, expected)) << size;
    }
    auto drawn = [](const QPixmap& pixmap) {
        QImage canvas(300, 300, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(40, 120, 200));
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(0, 0, 300, 300), pixmap);
        painter.drawPixmap(QPoint(10, 20), pixmap);
        return canvas;
    };
    EXPECT_TRUE(SameBytes(drawn(straight), drawn(picture)));
}

TEST(WindowIconPicture, WhereNoWindowSystemConvertsTheIconThePictureStaysAsItIs)
{
    ASSERT_NE(QLatin1String("xcb"), QGuiApplication::platformName());
    const QPixmap picture = QPixmap::fromImage(ProductIcon());
    EXPECT_EQ(picture.cacheKey(), WindowIconPicture(picture).cacheKey());
    EXPECT_TRUE(WindowIconPicture(QPixmap()).isNull());
}
