/*
 * Checks the preview label from outside, through its setters, its signals and the pixels it draws.
 * The first tests click the star and play controls and switch them and the duration caption on and
 * off. The later ones render the label into an image and compare it with what QPainter draws, or
 * count light and dark pixels under the caption. MadePicture supplies the input and Rendered the
 * output, and both sides of a comparison must start from the same background colour. The file has
 * its own main, since widgets need a QApplication.
 */
#include "widgets/PreviewImageLabel.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using Brenic::Gui::PreviewImageLabel;

TEST(PreviewImageLabel, StarAndPlayReportTheirClicks)
{
    PreviewImageLabel preview;
    preview.resize(120, 80);
    preview.SetStarVisible(true);
    preview.SetPlayVisible(true);
    preview.show();
    QSignalSpy star(&preview, &PreviewImageLabel::starClicked);
    QSignalSpy play(&preview, &PreviewImageLabel::playClicked);

    QTest::mouseClick(preview.GetStar(), Qt::LeftButton);
    QTest::mouseClick(preview.GetPlay(), Qt::LeftButton);
    EXPECT_EQ(star.count(), 1);
    EXPECT_EQ(play.count(), 1);

    // The spies are not cleared, so a count that stays at 1 shows that the second pair of clicks
    // was not reported.
    preview.SetItemsEnabled(false);
    EXPECT_FALSE(preview.AreItemsEnabled());
    QTest::mouseClick(preview.GetStar(), Qt::LeftButton);
    QTest::mouseClick(preview.GetPlay(), Qt::LeftButton);
    EXPECT_EQ(star.count(), 1) << "disabled controls report nothing";
    EXPECT_EQ(play.count(), 1);

    preview.SetItemsEnabled(true);
    EXPECT_TRUE(preview.AreItemsEnabled());
}

TEST(PreviewImageLabel, ShowsAndHidesItsControls)
{
    // This label is never shown, so the answers must come from what was set and not from whether a
    // control is on the screen at the moment.
    PreviewImageLabel preview;
    EXPECT_FALSE(preview.IsStarVisible());
    EXPECT_FALSE(preview.IsPlayVisible());
    preview.SetStarVisible(true);
    EXPECT_TRUE(preview.IsStarVisible());
    EXPECT_FALSE(preview.IsPlayVisible());
    preview.SetPlayVisible(true);
    preview.SetStarVisible(false);
    EXPECT_FALSE(preview.IsStarVisible());
    EXPECT_TRUE(preview.IsPlayVisible());
}

TEST(PreviewImageLabel, KeepsTheDurationCaption)
{
    PreviewImageLabel preview;
    preview.SetDurationText(QStringLiteral("00:01:05"));
    EXPECT_EQ(preview.GetDurationText(), QStringLiteral("00:01:05"));
    // A null string takes the caption away again and reads back as empty.
    preview.SetDurationText(QString());
    EXPECT_TRUE(preview.GetDurationText().isEmpty());
}

namespace {

// A picture of the given kind: noise, a smooth gradient, sharp checks, or noise with varying
// transparency.
QImage MadePicture(int kind, QSize size, QRandomGenerator& random)
{
    // The new image starts with undefined contents; the loops below write each pixel. The
    // generator is passed by reference, so successive noise pictures differ.
    QImage picture(size, QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            QRgb colour = 0;
            switch (kind) {
            case 0: colour = qRgb(random.bounded(256), random.bounded(256), random.bounded(256)); break;
            // The ramps wrap at 256: red rises by 7 a column, reaches 252 at x = 36 and falls back
            // to 3 at x = 37. That puts some hard edges into the smooth picture.
            case 1: colour = qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255); break;
            // Cells are 5 pixels wide and 3 high, light where the sum of the cell's column and row
            // is odd. At (5, 0) the sum is 1, so the pixel is light; at (5, 3) it is 2, so it is
            // dark.
            case 2: colour = ((x / 5 + y / 3) & 1) ? qRgb(250, 250, 250) : qRgb(5, 10, 20); break;
            default:
                colour = qRgba(random.bounded(256), random.bounded(256), random.bounded(256), random.bounded(256));
                break;
            }
            picture.setPixel(x, y, colour);
        }
    }
    return picture;
}

// What the label shows on a plain background.
QImage Rendered(PreviewImageLabel& preview)
{
    QImage shown(preview.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(QColor(43, 45, 49));
    // DrawChildren alone leaves out the window background, so the fill stays visible wherever the
    // label paints nothing or paints with transparency.
    preview.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    return shown;
}

} // namespace

// The label draws a picture of any format exactly as Qt's own smooth scaling of that picture does,
// whether it scales it up, down, to another shape or not at all.
TEST(PreviewImageLabel, DrawsEachPictureAsQtScalesItSmoothly)
{
    PreviewImageLabel preview;
    preview.resize(146, 96);
    // A fixed seed makes the same noise on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    // Shrunk a little or to near half, grown a little or many times, to another shape, or shown as
    // it is; shrunk to under half the width.
    const QSize sizes[] = {{140, 105}, {146, 82}, {146, 96}, {250, 188}, {60, 45}, {37, 90}, {200, 31},
                           {97, 73},   {6, 5},    {290, 90}, {320, 240}};
    const QImage::Format formats[] = {QImage::Format_RGBA8888, QImage::Format_ARGB32, QImage::Format_RGB888,
                                      QImage::Format_ARGB32_Premultiplied};
    int compared = 0;
    for (const QSize& size : sizes) {
        for (int kind = 0; kind < 4; ++kind) {
            for (const QImage::Format format : formats) {
                // Converting to RGB888 drops the transparency of kind 3, so that format tests
                // opaque noise there.
                const QImage picture = MadePicture(kind, size, random).convertToFormat(format);
                preview.SetPicture(picture);
                // With an empty rectangle both images would be bare background and compare equal,
                // so the test stops before that.
                ASSERT_FALSE(preview.PictureRect().isEmpty());
                QImage expected(preview.size(), QImage::Format_ARGB32_Premultiplied);
                // Must be the same colour and image format as in Rendered, or transparent pictures
                // would differ for that reason alone.
                expected.fill(QColor(43, 45, 49));
                {
                    QPainter painter(&expected);
                    painter.setRenderHint(QPainter::SmoothPixmapTransform);
                    painter.drawImage(preview.PictureRect(), picture);
                }
                // The comparison is exact: one pixel off by one level fails it.
                EXPECT_TRUE(Rendered(preview) == expected)
                    << "picture " << size.width() << "x" << size.height() << ", kind " << kind << ", format "
                    << int(format);
                ++compared;
            }
        }
    }
    // 11 sizes, 4 kinds and 4 formats make 176 comparisons. Update the 11 when a size is added or
    // removed.
    EXPECT_EQ(compared, 11 * 4 * 4);
}

// A duration caption lies in the picture's corner, wide enough for its whole text however long the
// duration, and readable where the picture is as light as the caption's text.
TEST(PreviewImageLabel, ShowsALongDurationWholeAndReadableOverALightPicture)
{
    PreviewImageLabel preview;
    preview.resize(146, 96);
    // White text on a white picture is the hardest case: the text can be read only if the caption
    // brings a darker backing of its own.
    QPalette palette = preview.palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    preview.setPalette(palette);
    QImage white(320, 240, QImage::Format_RGBA8888);
    white.fill(Qt::white);
    preview.SetPicture(white);
    const auto* caption = preview.findChild<QLabel*>(QStringLiteral("durationCaption"));
    ASSERT_NE(caption, nullptr);
    for (const QString& text : {QStringLiteral("00:00:04"), QStringLiteral("1000:00:00"), QStringLiteral("99999:59:59")}) {
        preview.SetDurationText(text);
        // Read right after the text is set, without running the event loop, so the label has to
        // place the caption at once.
        const QRect box = caption->geometry();
        EXPECT_TRUE(preview.PictureRect().contains(box)) << text.toStdString();
        EXPECT_GE(box.width(), caption->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        // bottom() and right() of a QRect are the last pixels inside it, so equality means the
        // caption touches the picture's corner with no gap.
        EXPECT_EQ(box.bottom(), preview.PictureRect().bottom()) << text.toStdString();
        EXPECT_EQ(box.right(), preview.PictureRect().right()) << text.toStdString();

        const QImage shown = Rendered(preview);
        int dark = 0;
        int light = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const int grey = qGray(shown.pixel(x, y));
                // Each comparison adds 1 or 0. Greys from 110 to 200, such as the smoothed edges
                // of letters, count as neither.
                dark += grey < 110;
                light += grey > 200;
            }
        }
        // More than a third of the box must be dark backing, for example over 300 pixels of a
        // 60x15 box, while a few light pixels are enough to show that text is drawn on it.
        EXPECT_GT(dark, box.width() * box.height() / 3) << text.toStdString();
        EXPECT_GT(light, 10) << text.toStdString();
    }
    // With no picture the caption keeps to the label's own corner.
    preview.SetPicture(QImage());
    // The caption still holds the last and longest text here, so it must be placed anew when the
    // picture goes.
    EXPECT_TRUE(preview.rect().contains(caption->geometry()));
    EXPECT_EQ(caption->geometry().right(), preview.rect().right());
}

int main(int argc, char** argv)
{
    // Created before any test runs, because a QWidget cannot be made without it.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
