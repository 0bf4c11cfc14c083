// Snapshots of generated clips: the picture of the time asked for, even sized, deinterlaced, written
// under a temporary name; nothing written (and false) for sound-only sources, unknown formats and
// folders that cannot be written; and the dialog filter of the formats.
#include "Player/Snapshot.h"
#include "media/SnapshotFrame.h"
#include "support/ClipSuite.h"
#include "support/ImageCompare.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

class SnapshotTest : public Test::ClipSuite<SnapshotTest> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        using TestClips::Ffmpeg;
        // A grey level that rises with time (10 per picture at 10 pictures a second), so that each
        // time has its own picture.
        const auto ramp = [](const std::string& size) {
            return "-f lavfi -i \"nullsrc=s=" + size + ":r=10:d=2,geq=lum='10*N+20':cb=128:cr=128\" ";
        };
        return Ffmpeg(ramp("33x17") + "-c:v libx264 -pix_fmt yuv444p -g 5 " + dir.Quoted("odd.mp4")) &&
               Ffmpeg(ramp("64x36") + "-c:v libx264 -pix_fmt yuv420p -g 5 " + dir.Quoted("even.mp4")) &&
               // The sound is the first stream, the picture the second.
               Ffmpeg("-f lavfi -i sine=duration=2 " + ramp("64x36") +
                      "-map 0:a -map 1:v -c:a aac -c:v libx264 -pix_fmt yuv420p " + dir.Quoted("soundfirst.mp4")) &&
               Ffmpeg("-f lavfi -i sine=duration=1 -c:a aac " + dir.Quoted("sound.m4a")) &&
               // Interlaced: the top field is black, the bottom one white.
               Ffmpeg("-f lavfi -i \"nullsrc=s=64x48:r=50:d=1,geq=lum='255*mod(N\\,2)':cb=128:cr=128,"
                      "tinterlace=mode=interleave_top,setfield=tff\" -c:v mpeg2video -flags +ilme+ildct -top 1 -q:v 2 " +
                      dir.Quoted("interlaced.mpg"));
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        if (NotSetUp())
            return;
        ASSERT_TRUE(out.isValid());
    }
    static QString Clip(const char* name) { return QString::fromStdString(File(name)); }
    QString Out(const QString& name) const { return out.filePath(name); }
    // The grey of a video luma (16..235) on the picture's 0..255.
    static double RgbOfLuma(int luma) { return (luma - 16) * 255.0 / 219; }
    // The mean grey of a picture.
    static double Grey(const QImage& image)
    {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        double sum = 0;
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x)
                sum += grey.constScanLine(y)[x];
        return sum / (grey.width() * grey.height());
    }
    // How much neighbouring rows differ on average (high for a picture of two unlike fields).
    static double Combing(const QImage& image)
    {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        double sum = 0;
        for (int y = 1; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x)
                sum += std::abs(int(grey.constScanLine(y)[x]) - int(grey.constScanLine(y - 1)[x]));
        return sum / (grey.width() * (grey.height() - 1));
    }

    QTemporaryDir out;
};

} // namespace

TEST(SnapshotFilter, TheStoredFormatComesFirstAndEveryOtherFollowsInKeyOrder)
{
    const QString bmp = "Standart Windows Bitmap (*.bmp);;", jpg = "Joint Photographic Expert Group (*.jpg);;",
                  png = "Portable Network Graphics (*.png);;", tiff = "Tagget-image File (*.tiff);;",
                  all = "All files (*.*)";
    const struct {
        QString format, filter;
    } cases[] = {
        {"png", png + bmp + jpg + tiff + all},   {"tiff", tiff + bmp + jpg + png + all},
        {"bmp", bmp + jpg + png + tiff + all},   {"PNG", bmp + jpg + png + tiff + all},
        {"gif", bmp + jpg + png + tiff + all},   {"", bmp + jpg + png + tiff + all},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Snapshot::GetExtFilter(c.format).toStdString(), c.filter.toStdString()) << c.format.toStdString();
    EXPECT_EQ(Snapshot::Formats(), (QStringList{"bmp", "jpg", "png", "tiff"}));
}

TEST(SnapshotFilter, SidesBecomeEven)
{
    const std::pair<int, int> cases[] = {{1, 2}, {2, 2}, {3, 4}, {4, 4}, {1919, 1920}, {1080, 1080}, {1079, 1080}};
    for (const auto& [side, even] : cases)
        EXPECT_EQ(Media::EvenSize(side), even) << side;
}

TEST_F(SnapshotTest, ThePictureOfTheTimeIsWrittenEvenSizedInEveryFormat)
{
    if (NotSetUp())
        return;
    const struct {
        const char* clip;
        QSize size;
    } clips[] = {{"odd.mp4", {34, 18}}, {"even.mp4", {64, 36}}, {"soundfirst.mp4", {64, 36}}};
    for (const auto& c : clips) {
        for (const QString& format : Snapshot::Formats()) {
            const QString name = Out(QString(c.clip) + "." + format);
            ASSERT_TRUE(Snapshot::SaveSnapshot(Clip(c.clip), 1000000, name)) << name.toStdString();
            const QImage image(name);
            ASSERT_FALSE(image.isNull()) << name.toStdString();
            EXPECT_EQ(image.size(), c.size) << name.toStdString();
            // Picture 10 (1 s at 10 a second) has the luma 120; its neighbours 110 and 130.
            EXPECT_NEAR(Grey(image), RgbOfLuma(120), 4) << name.toStdString();
        }
    }
    ASSERT_TRUE(Snapshot::SaveSnapshot(Clip("even.mp4"), 0, Out("first.png")));
    EXPECT_NEAR(Grey(QImage(Out("first.png"))), RgbOfLuma(20), 4);
    // Between two pictures: the one shown then, the earlier.
    ASSERT_TRUE(Snapshot::SaveSnapshot(Clip("even.mp4"), 1050000, Out("between.png")));
    EXPECT_NEAR(Grey(QImage(Out("between.png"))), RgbOfLuma(120), 4);
    // Only the finished images are in the folder.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 3 * 4 + 2);
}

TEST_F(SnapshotTest, AnInterlacedPictureIsDeinterlaced)
{
    if (NotSetUp())
        return;
    ASSERT_TRUE(Snapshot::SaveSnapshot(Clip("interlaced.mpg"), 200000, Out("frame.png")));
    const QImage image(Out("frame.png"));
    ASSERT_EQ(image.size(), QSize(64, 48));
    EXPECT_LT(Combing(image), 40) << "the two fields would differ by 255 from row to row";
}

TEST_F(SnapshotTest, NothingIsWrittenWhereThereIsNoPictureOrNoWayToWriteIt)
{
    if (NotSetUp())
        return;
    const struct {
        QString source, output;
    } cases[] = {
        {Clip("sound.m4a"), Out("sound.png")},             // no picture
        {Clip("even.mp4"), Out("even.gif")},               // no such snapshot format
        {Clip("even.mp4"), Out("even")},                   // no format at all
        {Clip("even.mp4"), Out("missing/folder/x.png")},   // the folder does not exist
        {Out("missing.mp4"), Out("missing.png")},          // no source
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Snapshot::SaveSnapshot(c.source, 0, c.output)) << c.output.toStdString();
        EXPECT_FALSE(QFile::exists(c.output)) << c.output.toStdString();
    }
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // An existing file of that name is replaced only by a complete image.
    QFile kept(Out("kept.png"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("old");
    kept.close();
    EXPECT_FALSE(Snapshot::SaveSnapshot(Clip("sound.m4a"), 0, Out("kept.png")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
