/*
 * Covers two label classes and the tool tip helper: fitting a text to the label's width without
 * losing the whole text, reporting clicks, and showing outside text literally. What a label
 * displays depends on its width, so the tests resize it and compare the shown text with the
 * original. ExpectClicks puts both classes through one sequence of mouse events, and ShownText
 * turns a tool tip back into what a reader sees. main makes the QApplication before any widget
 * exists.
 */
#include "widgets/ClickableLabel.h"
#include "widgets/ExtendedLabel.h"
#include "widgets/PlainToolTip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

using Brenic::Gui::ClickableLabel;
using Brenic::Gui::ExtendedLabel;

TEST(ExtendedLabel, ElidesShownTextAndKeepsOriginal)
{
    ExtendedLabel label;
    label.resize(60, 20);
    label.show();
    const QString longText = QStringLiteral("a very long file name that cannot fit into sixty pixels.mp4");
    label.SetOriginalText(longText);

    EXPECT_EQ(label.GetOriginalText(), longText);
    EXPECT_EQ(label.property("originalText").toString(), longText);
    EXPECT_NE(label.text(), longText);
    // U+2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.toolTip(), longText) << "an elided text shows the whole text as tool tip";

    // The whole text fits again, so it comes back from the kept original and the tool tip, now
    // redundant, goes away.
    label.resize(2000, 20);
    EXPECT_EQ(label.text(), longText);
    EXPECT_TRUE(label.toolTip().isEmpty());
}

TEST(ExtendedLabel, TextSetDirectlyBecomesTheFullText)
{
    ExtendedLabel label;
    label.setText(QStringLiteral("<filename>"));
    label.resize(2000, 20);
    label.show();
    label.SetOriginalText(QStringLiteral("movie.mp4"));
    EXPECT_EQ(label.text(), QStringLiteral("movie.mp4"));

    label.setText(QStringLiteral("translated"));
    label.resize(1900, 20);
    // Delivers whatever the new text or the resize has posted, so the checks see the settled
    // state.
    QApplication::sendPostedEvents();
    EXPECT_EQ(label.text(), QStringLiteral("translated")) << "a later resize must not bring back the old text";
    EXPECT_EQ(label.GetOriginalText(), QStringLiteral("translated"));
}

TEST(ExtendedLabel, FixedTooltipIsKeptWhenNotDynamic)
{
    ExtendedLabel label;
    label.setProperty("dynamicTooltip", false);
    label.setToolTip(QStringLiteral("Size and quality"));
    // Twenty pixels cannot hold the text below, so with a dynamic tool tip the fixed one would be
    // replaced.
    label.resize(20, 20);
    label.SetOriginalText(QStringLiteral("123456789 Bytes and more"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("Size and quality"));
}

TEST(ExtendedLabel, ShowsMarkupAsPlainText)
{
    ExtendedLabel label;
    // QLabel's own default guesses the format, and would render a file name that contains tags as
    // markup.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    ClickableLabel clickable;
    EXPECT_EQ(clickable.textFormat(), Qt::PlainText);
}

TEST(ExtendedLabel, ClickableReadsTheDynamicProperty)
{
    ExtendedLabel label;
    EXPECT_FALSE(label.IsClickable());
    label.setProperty(ExtendedLabel::CLICKABLE, true);
    EXPECT_TRUE(label.IsClickable());
    // Setting a dynamic property to an invalid QVariant removes it, so this is the unset case
    // again and not a stored false.
    label.setProperty(ExtendedLabel::CLICKABLE, QVariant());
    EXPECT_FALSE(label.IsClickable());
}

// Both classes declare their own clicked signal, hence the template. The count stays at 1 after
// the first click, so each later step shows that its events add nothing.
template <typename Label>
void ExpectClicks()
{
    Label label;
    label.resize(100, 20);
    label.show();
    QSignalSpy spy(&label, &Label::clicked);

    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 1);

    QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 1) << "only the left button clicks";

    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(10, 10));
    // x = 500 lies beyond the label's width of 100.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(500, 10));
    EXPECT_EQ(spy.count(), 1) << "a release outside the label is no click";

    // The release outside must have ended the earlier press; if the label still remembered it,
    // this release would count as a click.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 1) << "a release without a press is no click";
}

TEST(ExtendedLabel, ReportsLeftClicksInside)
{
    ExpectClicks<ExtendedLabel>();
}

TEST(ClickableLabel, ReportsLeftClicksInside)
{
    ExpectClicks<ClickableLabel>();
}

namespace {
// Follows the choice Qt makes for tool tips: text that might be rich is rendered as HTML, the rest
// is shown as it is. Escaped and untouched tool tips can then be compared with the same expected
// text.
QString ShownText(const QString& toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}
}

TEST(PlainToolTip, OutsideTextIsShownLiterally)
{
    // "Rock & Roll.mp3" has a character that HTML escapes but no tag. Escaping it without making
    // the result rich text would show "&amp;" to the user.
    const QString cases[] = {"movie.mp4", "Rock & Roll.mp3", "<b>bold</b>.mkv", "<img src=x>", "a <a href='y'>link</a>"};
    for (const QString& text : cases)
        EXPECT_EQ(ShownText(Brenic::Gui::PlainToolTip(text)), text) << text.toStdString();
    EXPECT_EQ(Brenic::Gui::PlainToolTip("movie.mp4"), "movie.mp4") << "ordinary text stays as it is";
}

TEST(ExtendedLabel, ElidedMarkupNameIsNotInterpretedInTheToolTip)
{
    ExtendedLabel label;
    label.resize(40, 20);
    label.show();
    const QString name = "<img src=\"/etc/passwd\"> a long name.mp4";
    // At 40 pixels the name is elided, which is what puts it into the tool tip.
    label.SetOriginalText(name);
    EXPECT_EQ(ShownText(label.toolTip()), name);
}

// A label laid out at its size hint, as a row of labels beside a stretch lays them out, shows its
// whole text: names and sizes whose widths fall between two pixels included, in a plain and a
// bold font.
TEST(ExtendedLabel, ALabelGivenItsSizeHintShowsItsWholeText)
{
    const QStringList texts{"renamed clip.mp4", "clip1.mp4", "0 B", "4.8 MB", "774 kB", "1.09 MB - 2.21 MB",
                            "Holiday 2026 (final cut).mkv", "a", "WWW.mp4", "iiii.avi", "Files: 4", "00:02:00"};
    for (const bool bold : {false, true}) {
        for (const qreal points : {9.0, 10.5, 12.0}) {
            QWidget row;
            auto* const layout = new QHBoxLayout(&row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* const label = new ExtendedLabel(&row);
            QFont font = label->font();
            font.setBold(bold);
            font.setPointSizeF(points);
            label->setFont(font);
            layout->addWidget(label);
            // The stretch takes the rest of the 1000 pixels, leaving the label the width of its
            // hint.
            layout->addStretch();
            row.resize(1000, 40);
            row.show();
            for (const QString& text : texts) {
                label->SetOriginalText(text);
                // Lays the row out now instead of at the next event, so the width already follows
                // the new text's hint.
                layout->activate();
                SCOPED_TRACE(QString("%1 %2pt%3").arg(text).arg(points).arg(bold ? " bold" : "").toStdString());
                // Stops the test on a mismatch, because the text check below means something only
                // at exactly the hinted width.
                ASSERT_EQ(label->width(), label->sizeHint().width()) << "the label has the width it asks for";
                EXPECT_EQ(label->text(), text);
            }
        }
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
