// On a screen of two device pixels per pixel the tiles ask the pictures' icons for twice the box:
// they get the whole decoded picture, as before, never the pixels the build fitted into the box.
#include "Presets/PresetItemCreator.h"
#include "Presets/PresetItemDelegate.h"

#include "TestEnvironment.h"
#include "support/TestCatalogue.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

QIcon QtIcon(const QString& path)
{
    QIcon icon;
    icon.addPixmap(QPixmap(path), QIcon::Normal, QIcon::Off);
    return icon;
}

} // namespace

TEST(PresetTilePicturesHiDpi, TilesGetTheWholePicture)
{
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    PresetItemCreator creator;
    const SP<const Conf::IPreset> preset = Brenic::Test::Catalogue()->GetPresets().front();
    struct Case {
        QString path;
        QIcon icon;
    };
    const Case cases[] = {
        {":/PresetsWidget/PresetIcons/Groups/format_mp4.png", creator.PresetGroupIcon("format_mp4")},
        {QString(":/PresetsWidget/PresetIcons/Presets/%1.png").arg(QString::fromStdString(preset->GetId())),
         creator.PresetIcon(preset, std::string())},
    };
    for (const Case& c : cases) {
        const QPixmap shown = c.icon.pixmap(PresetItemDelegate::PICTURE_BOX, QIcon::Normal, QIcon::Off);
        const QPixmap expected = QtIcon(c.path).pixmap(PresetItemDelegate::PICTURE_BOX, QIcon::Normal, QIcon::Off);
        EXPECT_EQ(shown.size(), QSize(128, 144)) << qPrintable(c.path);
        EXPECT_EQ(shown.size(), expected.size()) << qPrintable(c.path);
        EXPECT_EQ(shown.devicePixelRatio(), expected.devicePixelRatio()) << qPrintable(c.path);
        EXPECT_TRUE(shown.toImage() == expected.toImage()) << qPrintable(c.path);
        // Half the box asks the icon for the tiles' box in device pixels: that is not a request at one
        // device pixel per pixel, and it too gets the whole picture.
        const QPixmap half = c.icon.pixmap(PresetItemDelegate::PICTURE_BOX / 2, QIcon::Normal, QIcon::Off);
        EXPECT_TRUE(half.toImage() == QPixmap(c.path).toImage()) << qPrintable(c.path);
    }
}

int main(int argc, char** argv)
{
    Brenic::Test::PrepareTestEnvironment(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    // As the program: high-DPI scaling with high-DPI pixmaps, here on a screen scaled by two.
    qputenv("QT_SCALE_FACTOR", "2");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
