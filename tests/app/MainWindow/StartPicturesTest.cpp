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
#include <QTest>
#include <QToolButton>
#include <cstring>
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
