// Row thumbnails: the dark theme gives rows without a picture of their own a picture for their kind,
// and an item's own picture is drawn with its shape kept.
#include "Application/ApplicationResources.h"
#include "List/DataItemWidget.h"
#include "List/MediaFileItemRole.h"
#include "List/MediaFileListModel.h"
#include "RowFixtures.h"
#include "framework/ResourcePaths.h"
#include "support/WaitUntil.h"
#include "ui_DataItemWidget.h"
#include "widgets/PreviewImageLabel.h"

#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace Brenic;

TEST(RowThumbnails, TheDarkThemeSetsAllFourPictures)
{
    InitializeApplicationResources();
    QFile sheet((App::GetPathToResources() / ioPath("themes/Dark/style.qss")).ToQString());
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromLatin1(sheet.readAll()));

    QStandardItemModel model(1, 1);
    DataItemWidget row(model.index(0, 0));
    row.ensurePolished();
    for (const QPixmap& picture : {row.previewVideo(), row.previewAudio(), row.previewUnknown(), row.previewInvalid()}) {
        EXPECT_FALSE(picture.isNull());
        EXPECT_GT(picture.width(), 0);
    }
    qApp->setStyleSheet(QString());
}

namespace {

// The bounding box of the strongly red pixels.
QRect RedArea(const QImage& image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

// A red clip goes through analysis, the row's data object and the row widget; the painted picture
// must have the clip's shape, whatever the shape of the thumbnail box.
TEST(RowThumbnails, TheItemsPictureKeepsItsAspectRatio)
{
    if (!TestClips::HaveFfmpeg())
        GTEST_SKIP() << "the ffmpeg program is not installed";
    TestClips::Folder folder;
    struct Case {
        const char* name;
        const char* size;
        double aspect;
    };
    const Case cases[] = {{"red4x3.mp4", "320x240", 4.0 / 3.0}, {"red16x9.mp4", "640x360", 16.0 / 9.0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(TestClips::Ffmpeg(std::string("-f lavfi -i color=c=red:size=") + c.size +
                                      ":rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p " + folder.Quoted(c.name)));
        TranscoderModel engine;
        engine.SetDestinationDirectoryPath(ioPath(folder.File("out")));
        MediaFileListModel list(engine, RowFixtures::Catalogue());
        engine.AddItem(ioPath(folder.File(c.name)), engine.GetDestinationDirectoryPath(), "",
                       RowFixtures::CataloguePreset("mp4"));
        engine.WaitForAnalysis();
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] {
            return list.rowCount() == 1 && list.index(0).data(PreviewTypeRole).toInt() == PreviewTypeThumbnail;
        })) << c.name;

        DataItemWidget row(list.index(0));
        row.Update();
        auto* const preview = row.GetUi()->preview;
        const QRect red = RedArea(preview->grab().toImage());
        ASSERT_FALSE(red.isEmpty()) << c.name << ": the picture is drawn";
        EXPECT_NEAR(double(red.width()) / red.height(), c.aspect, 0.05) << c.name;
        EXPECT_TRUE(preview->rect().contains(red)) << c.name;
        // It fills the box in one direction and sits in the middle in the other.
        EXPECT_TRUE(red.width() >= preview->width() - 2 || red.height() >= preview->height() - 2) << c.name;
        EXPECT_LE(std::abs(red.center().x() - preview->rect().center().x()), 1) << c.name;
        EXPECT_LE(std::abs(red.center().y() - preview->rect().center().y()), 1) << c.name;
    }
}
