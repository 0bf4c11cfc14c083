// The pictures the main window shows: every PNG picture the program holds (ours and Qt's own, which
// its styles use for their standard icons) makes the icon Qt's own reading of it makes; the SVG
// pictures read from a rendering made at build time are the pictures Qt's SVG reader gives; the
// pictures kept decoded at build time are the pixels Qt's PNG reader gives; and
// building, showing and drawing the window, in the program's theme, loads no image-format plugin.
#include "MainWindow/MainForm.h"

#include "support/DarkTheme.h"
#include "support/IconCompare.h"
#include "util/Pictures.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QResource>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>

#include <QtGui/private/qicon_p.h>

using namespace Brenic;
using Brenic::Test::IconDifferences;

namespace {

// The image-format plugins mapped into this process.
QStringList ImagePluginsLoaded()
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return {"/proc/self/maps unreadable"};
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int at = line.indexOf("/imageformats/");
        if (at >= 0 && !plugins.contains(QString::fromUtf8(line.mid(at))))
            plugins << QString::fromUtf8(line.mid(at));
    }
    return plugins;
}

QStringList ResourcePictures(const char* suffix)
{
    QStringList pictures;
    QDirIterator it(":/", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(suffix)))
            pictures << path;
    }
    return pictures;
}

} // namespace

TEST(StartPictures, TheMainWindowStartsAndDrawsWithoutImagePlugins)
{
    // Each test runs in a process of its own; run with others, this one can only tell when it is first.
    if (!ImagePluginsLoaded().isEmpty())
        GTEST_SKIP() << "another test of this process has read pictures with every plugin";
    Brenic::Test::ScopedDarkTheme theme;
    ASSERT_TRUE(theme.Loaded());
    MainForm form;
    form.setWindowIcon(Util::PicturePixmap(":/desktop/reelsmith.svg"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.grab();
    // The menus' icons are drawn when they open; the pictures are decoded then, still without plugins.
    for (QMenu* menu : form.findChildren<QMenu*>()) {
        for (QAction* action : menu->actions())
            action->icon().pixmap(24, 24);
    }
    EXPECT_EQ(ImagePluginsLoaded(), QStringList());
}

TEST(StartPictures, EveryPngPictureMakesTheIconQtsOwnReadingMakes)
{
    MainForm form; // registers the window's pictures
    // Ours, and Qt's own that its styles make their standard icons of.
    const QStringList pictures = ResourcePictures(".png");
    ASSERT_GT(pictures.size(), 50);
    for (const QString& picture : pictures) {
        const QIcon ours(picture);
        const QIcon theirs = Brenic::Test::QtsOwnIcon<QPixmapIconEngine>({picture});
        const QSize natural = theirs.availableSizes().value(0);
        EXPECT_EQ(IconDifferences(ours, theirs, {16, 24, natural.width()}), "") << picture.toStdString();
        // The icons the window's code makes by path are the same.
        EXPECT_EQ(IconDifferences(Util::PictureIcon(picture), theirs, {16, 24, natural.width()}), "")
            << picture.toStdString();
    }
}

TEST(StartPictures, TheWindowsButtonsShowTheirPictures)
{
    MainForm form;
    const struct {
        const char* button;
        const char* picture;
    } buttons[] = {
        {"addMediaButton", ":/TopPanel/add_media.png"},
        {"watchFolderButton", ":/TopPanel/watch_folder.png"},
        {"settingsButton", ":/TopPanel/settings.png"},
        {"dragAndDropLabel", ":/MainWindow/drop_files.png"},
    };
    for (const auto& b : buttons) {
        const auto* button = form.findChild<QToolButton*>(b.button);
        ASSERT_TRUE(button) << b.button;
        EXPECT_EQ(IconDifferences(button->icon(), Brenic::Test::QtsOwnIcon<QPixmapIconEngine>({b.picture}),
                                  {button->iconSize().width(), 2 * button->iconSize().width()}),
                  "")
            << b.button;
    }
}

// The pictures the first paint draws, the top panel's buttons' at their icon size and the drop
// picture at any height its box gets, are drawn from the program's own bytes: neither uncompressed
// nor copied.
TEST(StartPictures, ThePicturesDrawnAtStartAreReadWhereTheyLie)
{
    MainForm form;
    struct Shown {
        QString picture;
        QSize box;
    };
    std::vector<Shown> shown;
    const std::pair<const char*, const char*> buttons[] = {{"addMediaButton", ":/TopPanel/add_media.png"},
                                                           {"watchFolderButton", ":/TopPanel/watch_folder.png"},
                                                           {"settingsButton", ":/TopPanel/settings.png"}};
    for (const auto& button : buttons) {
        const auto* widget = form.findChild<QToolButton*>(button.first);
        ASSERT_TRUE(widget) << button.first;
        shown.push_back({button.second, widget->iconSize()});
    }
    for (int height = 150; height <= 160; ++height)
        shown.push_back({":/MainWindow/drop_files.png", QSize(160, height)});
    for (const Shown& s : shown) {
        const std::string where = QString("%1 in %2x%3").arg(s.picture).arg(s.box.width()).arg(s.box.height()).toStdString();
        const QResource pixels(QString(":/fitted/%1x%2/%3.pixels").arg(s.box.width()).arg(s.box.height()).arg(s.picture.mid(2)));
        ASSERT_TRUE(pixels.isValid()) << where;
        EXPECT_EQ(pixels.compressionAlgorithm(), QResource::NoCompression) << where;
        const QImage image = Util::FittedPicture(s.picture, s.box).toImage();
        ASSERT_FALSE(image.isNull()) << where;
        const uchar* const bits = image.constBits();
        EXPECT_TRUE(bits >= pixels.data() && bits + image.sizeInBytes() <= pixels.data() + pixels.size()) << where;
    }
}

TEST(StartPictures, SvgPicturesRenderedAtBuildTimeAreWhatQtsSvgReaderGives)
{
    MainForm form; // registers the window's pictures
    int rendered = 0;
    for (const QString& svg : ResourcePictures(".svg")) {
        if (Util::OwnSizeRendering(svg).isEmpty())
            continue;
        ++rendered;
        const QImage ours = Util::PicturePixmap(svg).toImage();
        const QImage theirs = QPixmap(svg).toImage();
        EXPECT_EQ(ours.size(), theirs.size()) << svg.toStdString();
        EXPECT_TRUE(ours == theirs) << svg.toStdString();
        EXPECT_TRUE(Util::ReadPicture(svg).convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                    QImage(svg).convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << svg.toStdString();
    }
    EXPECT_GE(rendered, 1);
}

TEST(StartPictures, PicturesKeptDecodedAreWhatQtsPngReaderGives)
{
    MainForm form; // registers the window's pictures
    // (The tiles' pictures fitted into their box, under ":/fitted/", are the preset tests' concern.)
    const QStringList decoded = ResourcePictures(".pixels").filter(QRegularExpression("^:/decoded/"));
    EXPECT_GE(decoded.size(), 2);
    for (const QString& pixels : decoded) {
        const QString png = ":/" + pixels.mid(int(strlen(":/decoded/")), pixels.size() - int(strlen(":/decoded/.pixels")));
        const QImage theirs = QImage(png);
        ASSERT_FALSE(theirs.isNull()) << png.toStdString();
        const QImage ours = Util::PicturePixmap(png).toImage();
        EXPECT_TRUE(ours == QPixmap::fromImage(theirs).toImage()) << png.toStdString();
        EXPECT_EQ(ours.dotsPerMeterX(), theirs.dotsPerMeterX()) << png.toStdString();
        const QIcon icon(png);
        EXPECT_EQ(IconDifferences(icon, Brenic::Test::QtsOwnIcon<QPixmapIconEngine>({png}), {16, 160, theirs.width()}), "")
            << png.toStdString();
    }
}

TEST(StartPictures, PicturesKeptFittedAreWhatQtsIconsGiveForTheirBox)
{
    MainForm form; // registers the window's pictures
    // ":/fitted/<W>x<H>/<path of the PNG>.pixels", for the window's buttons and its drop picture (and
    // the preset browser's tiles).
    const QRegularExpression fittedName("^:/fitted/(\\d+)x(\\d+)/(.+)\\.pixels$");
    QStringList windowPictures;
    for (const QString& pixels : ResourcePictures(".pixels")) {
        const QRegularExpressionMatch match = fittedName.match(pixels);
        if (!match.hasMatch())
            continue;
        const QSize box(match.captured(1).toInt(), match.captured(2).toInt());
        const QString png = ":/" + match.captured(3);
        if (!png.startsWith(":/PresetsWidget/PresetIcons/"))
            windowPictures << QString("%1 %2x%3").arg(png).arg(box.width()).arg(box.height());
        const std::string where = (png + QString(" in %1x%2").arg(box.width()).arg(box.height())).toStdString();
        const QImage theirs = Brenic::Test::QtsOwnIcon<QPixmapIconEngine>({png}).pixmap(box).toImage();
        ASSERT_FALSE(theirs.isNull()) << where;
        const QPixmap fitted = Util::FittedPicture(png, box);
        const QImage ours = fitted.toImage();
        EXPECT_EQ(ours.format(), theirs.format()) << where;
        EXPECT_EQ(ours.size(), theirs.size()) << where;
        EXPECT_EQ(ours.devicePixelRatio(), theirs.devicePixelRatio()) << where;
        EXPECT_EQ(ours.dotsPerMeterX(), theirs.dotsPerMeterX()) << where;
        EXPECT_EQ(ours.dotsPerMeterY(), theirs.dotsPerMeterY()) << where;
        EXPECT_TRUE(ours == theirs) << where;
        // An icon of the file asked first for the box hands out those very pixels.
        EXPECT_EQ(QIcon(png).pixmap(box).cacheKey(), fitted.cacheKey()) << where;
        // Asked first for any other size (twice the box, as on a screen of two device pixels per
        // pixel, or a pixel more or less), or in another mode, it gives what Qt's icon gives.
        for (const QSize& size : {box * 2, box + QSize(1, 0), box - QSize(0, 1), box + QSize(0, 1)}) {
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                const QImage mine = QIcon(png).pixmap(size, mode).toImage();
                const QImage qts = Brenic::Test::QtsOwnIcon<QPixmapIconEngine>({png}).pixmap(size, mode).toImage();
                EXPECT_TRUE(mine == qts) << where << " asked for " << size.width() << "x" << size.height()
                                         << " in mode " << int(mode);
            }
        }
        const QImage disabled = QIcon(png).pixmap(box, QIcon::Disabled).toImage();
        EXPECT_TRUE(disabled == Brenic::Test::QtsOwnIcon<QPixmapIconEngine>({png}).pixmap(box, QIcon::Disabled).toImage())
            << where;
    }
    // The three top panel buttons' pictures at their icon size, and the drop picture from its full
    // 160x160 box down to the height it gets in a window at its least height.
    for (const char* shown : {":/TopPanel/add_media.png 24x24", ":/TopPanel/watch_folder.png 24x24",
                              ":/TopPanel/settings.png 24x24", ":/MainWindow/drop_files.png 160x160",
                              ":/MainWindow/drop_files.png 160x151"})
        EXPECT_TRUE(windowPictures.contains(shown)) << shown;
}
