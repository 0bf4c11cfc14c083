// The watermark's image is read as exactly one picture file: by the picture reader the file opens
// with safely (a name with "%d" in it is no numbered sequence), and a file that has become a
// playlist since it was chosen is not read at all, in the conversion as in any graph.
#include "ConversionTestSupport.h"

#include "media/SafeInput.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ConversionTest;

namespace {

struct Pictures {
    Pictures()
    {
        EnsureCoreApplication();
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        png = dir.filePath("logo.png").toStdString();
        red.save(QString::fromStdString(png));
        sequenceName = dir.filePath("logo%d.jpg").toStdString();
        red.save(QString::fromStdString(sequenceName), "JPG");
        // A playlist put where the picture was: it names the real picture.
        playlist = dir.filePath("list.png").toStdString();
        QFile list(QString::fromStdString(playlist));
        list.open(QIODevice::WriteOnly);
        list.write(("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + png + "\n#EXT-X-ENDLIST\n").c_str());
        list.close();
        text = dir.filePath("notes.png").toStdString();
        QFile notes(QString::fromStdString(text));
        notes.open(QIODevice::WriteOnly);
        notes.write("not a picture\n");
    }
    // The converted first picture's colour in the middle of the watermark's frame.
    QColor Converted(const std::string& watermark)
    {
        const std::string clip = dir.filePath("gray.mkv").toStdString();
        if (!QFile::exists(QString::fromStdString(clip))) {
            EXPECT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "color=c=gray:s=320x240:r=25:d=1", "-c:v", "libx264",
                                   "-preset", "ultrafast", "-pix_fmt", "yuv420p", QString::fromStdString(clip)}));
        }
        Media::ConversionJob job;
        Media::ConversionInput in = Input(clip, 0, {});
        in.encodeVideo = true;
        in.videoEffects.watermarkPath = watermark;
        in.videoEffects.watermarkX = 0.5;
        in.videoEffects.watermarkY = 0.5;
        in.videoEffects.watermarkWidth = 0.25;
        in.videoEffects.watermarkHeight = 0.25;
        in.videoEffects.watermarkKeepRatio = false;
        job.inputs = {in};
        job.settings = Mp4Settings();
        const std::string out = dir.filePath(QString("out%1.mp4").arg(++runs)).toStdString();
        job.outputPath = job.temporaryOutputPath = ioPath(out);
        const WorkerResult r = RunWorker(job, QString::fromStdString(out + ".job"));
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        const QString picture = QString::fromStdString(out + ".png");
        EXPECT_TRUE(RunFfmpeg({"-i", QString::fromStdString(out), "-frames:v", "1", picture}));
        return QImage(picture).pixelColor(200, 150);
    }

    QTemporaryDir dir;
    std::string png, sequenceName, playlist, text;
    int runs = 0;
};

bool Reddish(const QColor& c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

} // namespace

TEST(WatermarkPictureTest, OnlyAPictureFileIsRead)
{
    Pictures p;
    EXPECT_EQ(Media::SafePictureFormat(ioPath(p.png.c_str())), "png_pipe");
    const std::string sequence = Media::SafePictureFormat(ioPath(p.sequenceName.c_str()));
    EXPECT_FALSE(sequence.empty());
    EXPECT_NE(sequence, "image2");
    EXPECT_EQ(Media::SafePictureFormat(ioPath(p.playlist.c_str())), "");
    EXPECT_EQ(Media::SafePictureFormat(ioPath(p.text.c_str())), "");
    EXPECT_EQ(Media::SafePictureFormat(ioPath(p.dir.filePath("missing.png").toStdString().c_str())), "");

    EXPECT_TRUE(Reddish(p.Converted(p.png)));
    EXPECT_TRUE(Reddish(p.Converted(p.sequenceName)));
    // The playlist would have brought the picture it names into the output.
    const QColor left = p.Converted(p.playlist);
    EXPECT_FALSE(Reddish(left));
    EXPECT_NEAR(left.red(), left.green(), 12);
}
