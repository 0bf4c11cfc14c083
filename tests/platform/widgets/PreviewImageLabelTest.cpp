#include "widgets/PreviewImageLabel.h"

#include <QApplication>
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
    preview.SetDurationText(QString());
    EXPECT_TRUE(preview.GetDurationText().isEmpty());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
