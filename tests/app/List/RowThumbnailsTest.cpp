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
#include <QImageWriter>
#include <QRegularExpression>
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

namespace {

// An input of the folder added to a list over the engine, analysed, and shown in a row widget.
struct AnalysedRow {
    AnalysedRow(const TestClips::Folder& folder, const std::string& name, const char* preset = "mp4")
        : list(engine, RowFixtures::Catalogue())
    {
        engine.SetDestinationDirectoryPath(ioPath(folder.File("out")));
        engine.AddItem(ioPath(folder.File(name)), engine.GetDestinationDirectoryPath(), "",
                       RowFixtures::CataloguePreset(preset));
        engine.WaitForAnalysis();
        listed = Brenic::Test::WaitUntil([&] {
            return list.rowCount() == 1 && list.index(0).data(StatusRole).toInt() != ITranscoderDataItemInfo::STATUS_ANALYSING;
        });
        if (listed) {
            row = std::make_unique<DataItemWidget>(list.index(0));
            row->Update();
        }
    }
    TranscoderDataItemInfo Record() const { return engine.GetItem(engine.GetItemUids().front()); }

    TranscoderModel engine;
    MediaFileListModel list;
    bool listed = false;
    std::unique_ptr<DataItemWidget> row;
};

} // namespace

// Photos as cameras and phones write them, and as they reach users damaged: each is decoded by
// FFmpeg, so each gets its own picture in its row, and is described as a JPEG picture.
TEST(RowThumbnails, JpegPhotosGetTheirPicture)
{
    if (!TestClips::HaveFfmpeg())
        GTEST_SKIP() << "the ffmpeg program is not installed";
    TestClips::Folder folder;
    ASSERT_TRUE(TestClips::Ffmpeg("-f lavfi -i color=c=red:size=640x480 -frames:v 1 -q:v 3 " + folder.Quoted("photo.jpg")));
    QImage red(640, 480, QImage::Format_RGB32);
    red.fill(Qt::red);
    {
        QImageWriter writer(QString::fromStdString(folder.File("progressive.jpg")), "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(red));
    }
    {
        QFile whole(QString::fromStdString(folder.File("photo.jpg")));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QByteArray bytes = whole.readAll();
        ASSERT_TRUE(bytes.endsWith("\xff\xd9"));
        bytes.chop(2);  // the end marker cut off
        QFile cut(QString::fromStdString(folder.File("cut.jpg")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes);
    }
    for (const char* name : {"photo.jpg", "progressive.jpg", "cut.jpg"}) {
        AnalysedRow analysed(folder, name, "jpg_720p");
        ASSERT_TRUE(analysed.listed) << name;
        EXPECT_EQ(analysed.list.index(0).data(PreviewTypeRole).toInt(), PreviewTypeThumbnail) << name;
        const QRect area = RedArea(analysed.row->GetUi()->preview->grab().toImage());
        EXPECT_GT(area.width(), 40) << name << ": the photo's own picture is drawn";
        EXPECT_EQ(analysed.row->GetUi()->inputPresetNameLabel->GetOriginalText(), "JPEG 640x480") << name;
    }
}

// A song with cover art is described by its sound, not by its cover; a one-frame MPEG-1 video
// lasts one frame.
TEST(RowThumbnails, ASongWithCoverArtIsDescribedByItsSoundAndOneFrameLastsAFrame)
{
    if (!TestClips::HaveFfmpeg())
        GTEST_SKIP() << "the ffmpeg program is not installed";
    TestClips::Folder folder;
    ASSERT_TRUE(TestClips::Ffmpeg("-f lavfi -i color=c=red:size=300x300 -frames:v 1 " + folder.Quoted("cover.jpg")));
    ASSERT_TRUE(TestClips::Ffmpeg("-f lavfi -i sine=duration=3 -i " + folder.Quoted("cover.jpg") +
                                  " -map 0:a -map 1:v -c:a libmp3lame -b:a 128k -c:v copy -disposition:v attached_pic"
                                  " -metadata title=\"Cover Song\" " + folder.Quoted("song.mp3")));
    ASSERT_TRUE(TestClips::Ffmpeg("-f lavfi -i testsrc=size=352x288 -frames:v 1 -c:v mpeg1video -f mpeg1video " +
                                  folder.Quoted("one.m1v")));
    {
        AnalysedRow song(folder, "song.mp3", "mp3_320");
        ASSERT_TRUE(song.listed);
        const QString description = song.row->GetUi()->inputPresetNameLabel->GetOriginalText();
        EXPECT_TRUE(description.startsWith("MP3")) << description.toStdString();
        EXPECT_FALSE(description.contains("300x300")) << description.toStdString();
        EXPECT_EQ(song.list.index(0).data(PreviewTypeRole).toInt(), PreviewTypeThumbnail) << "the cover is its picture";
    }
    {
        AnalysedRow frame(folder, "one.m1v");
        ASSERT_TRUE(frame.listed);
        const SP<const ClientAPI::MediaSourceInfo> info = frame.Record().GetSourceMetadata();
        ASSERT_TRUE(info);
        EXPECT_GT(info->GetFileDuration(), 0);
        EXPECT_LE(info->GetFileDuration(), 100000) << "one frame at 25 frames a second";
        EXPECT_EQ(frame.row->GetUi()->size->GetOriginalText().isEmpty(), false);
        EXPECT_EQ(frame.list.index(0).data(DurationRole).toLongLong() / 1000000, 0);
        const QString description = frame.row->GetUi()->inputPresetNameLabel->GetOriginalText();
        // About 11 kB in 40 ms: some 2 Mbps, not the 105 Mbps that the guessed duration gave.
        EXPECT_TRUE(description.startsWith("MPEG-1 352x288 ")) << description.toStdString();
        EXPECT_FALSE(description.contains(QRegularExpression(" [0-9]{2,}(\\.[0-9])? Mbps"))) << description.toStdString();
    }
}
