// Icons of PNG files made by the program's picture reading behave as Qt's own icons of the same
// files: the files added one by one, with modes, states and sizes, files without the size asked for,
// high-DPI files, files that hold another format under a ".png" name, broken and missing files,
// copies, pixmaps added after files. SVG icons are made when first used, and ReadPicture /
// PicturePixmap give what QImage / QPixmap give.
#include "util/Pictures.h"

#include "support/IconCompare.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QtGui/private/qicon_p.h>

using namespace Brenic;
using Brenic::Test::IconDifferences;

namespace {

// A picture with transparency, colour and a shape, so that scaling and the generated modes show.
QImage Picture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawEllipse(QRectF(1, 1, width - 2.5, height - 2.5));
    painter.fillRect(QRect(0, 0, width / 3, height / 4), QColor(255, 255, 255, 90));
    return image;
}

class Files {
public:
    Files()
    {
        Save(Picture(32, 32, QColor(40, 120, 220)), "arrow.png", "png");
        Save(Picture(32, 32, QColor(128, 128, 128, 160)), "arrow_disabled.png", "png");
        Save(Picture(64, 64, QColor(40, 120, 220)), "arrow@2x.png", "png");
        Save(Picture(16, 16, QColor(200, 60, 40)), "small-16.png", "png");
        Save(Picture(20, 14, QColor(60, 200, 40)), "wide.png", "png");
        Save(Picture(24, 24, QColor(220, 200, 40)), "jpeg-inside.png", "jpeg");
        QFile broken(Path("broken.png"));
        broken.open(QIODevice::WriteOnly);
        broken.write("\x89PNG\r\n\x1a\n not the rest of a picture");
    }
    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }

private:
    void Save(const QImage& image, const QString& name, const char* format)
    {
        QImageWriter writer(Path(name), format);
        EXPECT_TRUE(writer.write(image)) << name.toStdString();
    }

    QTemporaryDir m_dir;
};

// The program's icon of files: QIcon's own way of adding them, which reaches the program's engine.
QIcon OursOf(const QVector<std::pair<QString, QSize>>& files, QIcon::Mode mode = QIcon::Normal)
{
    QIcon icon;
    for (const auto& file : files)
        icon.addFile(file.first, file.second, mode);
    return icon;
}

QIcon QtsOf(const QVector<std::pair<QString, QSize>>& files, QIcon::Mode mode = QIcon::Normal)
{
    QIcon icon(new QPixmapIconEngine);
    for (const auto& file : files)
        icon.addFile(file.first, file.second, mode);
    return icon;
}

} // namespace

TEST(Pictures, PngIconsAreQtsOwnIconsOfTheSameFiles)
{
    Files files;
    const QSize any;
    const struct {
        const char* what;
        QVector<std::pair<QString, QSize>> added;
    } cases[] = {
        {"one file", {{files.Path("arrow.png"), any}}},
        {"files of two sizes", {{files.Path("small-16.png"), any}, {files.Path("arrow.png"), any}}},
        {"a file and its high-DPI file", {{files.Path("arrow.png"), any}, {files.Path("arrow@2x.png"), any}}},
        {"a file that is not square", {{files.Path("wide.png"), any}}},
        {"files with the sizes they have", {{files.Path("small-16.png"), QSize(16, 16)}, {files.Path("arrow.png"), QSize(32, 32)}}},
        {"a file without the size asked for", {{files.Path("small-16.png"), QSize(16, 16)}, {files.Path("arrow.png"), QSize(24, 24)}}},
        {"a JPEG under a .png name", {{files.Path("jpeg-inside.png"), any}}},
        {"a broken file", {{files.Path("broken.png"), any}}},
        {"a missing file", {{files.Path("missing.png"), any}}},
        {"a relative path", {{QDir::current().relativeFilePath(files.Path("arrow.png")), any}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IconDifferences(OursOf(c.added), QtsOf(c.added), {8, 16, 24, 32, 40, 64}), "") << c.what;
        EXPECT_EQ(IconDifferences(OursOf(c.added, QIcon::Disabled), QtsOf(c.added, QIcon::Disabled), {16, 32}), "")
            << c.what << " (disabled)";
    }
}

TEST(Pictures, AnIconOfSeveralModesStatesAndPixmapsIsQtsOwn)
{
    Files files;
    const QPixmap red = QPixmap::fromImage(Picture(32, 32, Qt::red));
    const auto build = [&](QIcon icon) {
        icon.addFile(files.Path("arrow.png"), QSize(), QIcon::Normal);
        icon.addFile(files.Path("arrow_disabled.png"), QSize(), QIcon::Disabled);
        icon.addFile(files.Path("small-16.png"), QSize(), QIcon::Active, QIcon::On);
        // A pixmap after the files replaces the file's picture of its size, mode and state.
        icon.addPixmap(red, QIcon::Disabled);
        icon.addFile(files.Path("wide.png"), QSize(), QIcon::Selected);
        return icon;
    };
    const QIcon ours = build(QIcon());
    const QIcon theirs = build(QIcon(new QPixmapIconEngine));
    EXPECT_EQ(IconDifferences(ours, theirs, {12, 16, 24, 32, 48}), "");

    // A copy changed later leaves the icon it was copied from as it was.
    QIcon copy = ours;
    copy.addFile(files.Path("small-16.png"));
    EXPECT_EQ(IconDifferences(ours, theirs, {16, 32}), "");
    QIcon theirCopy = theirs;
    theirCopy.addFile(files.Path("small-16.png"));
    EXPECT_EQ(IconDifferences(copy, theirCopy, {16, 32}), "");

    // Read back from a stream, the icon is Qt's again.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << ours;
    }
    QIcon readBack;
    QDataStream in(bytes);
    in >> readBack;
    EXPECT_EQ(IconDifferences(readBack, theirs, {16, 32}), "");
}

TEST(Pictures, PicturesByPathAreWhatQtReads)
{
    Files files;
    for (const char* name : {"arrow.png", "arrow@2x.png", "wide.png", "jpeg-inside.png", "broken.png", "missing.png"}) {
        const QString path = files.Path(name);
        EXPECT_EQ(Util::ReadPicture(path), QImage(path)) << name;
        EXPECT_EQ(Util::ReadPicture(path).devicePixelRatio(), QImage(path).devicePixelRatio()) << name;
        EXPECT_EQ(Util::PicturePixmap(path).toImage(), QPixmap(path).toImage()) << name;
        EXPECT_EQ(Util::PicturePixmap(path).devicePixelRatio(), QPixmap(path).devicePixelRatio()) << name;
        EXPECT_EQ(IconDifferences(Util::PictureIcon(path), Brenic::Test::QtsOwnIcon<QPixmapIconEngine>({path}), {16, 32}), "")
            << name;
    }
}

TEST(Pictures, AnSvgIconIsQtsOwnIconOfTheFileMadeWhenFirstUsed)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/mark.svg";
    QFile svg(path);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
              "<circle cx=\"10\" cy=\"10\" r=\"8\" fill=\"#3d8fe0\" stroke=\"black\"/></svg>");
    svg.close();

    const QIcon ours = Util::PictureIcon(path);
    EXPECT_FALSE(ours.isNull());
    EXPECT_EQ(IconDifferences(ours, QIcon(path), {16, 20, 32}), "");
    EXPECT_TRUE(Util::PictureIcon(dir.path() + "/missing.svg").isNull());
}
