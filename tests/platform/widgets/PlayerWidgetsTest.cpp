// The player's own widgets: the time edit's display format chosen from its list and its Enter
// signal, the volume control's reports (once per change, unmuting when the slider moves), and the
// advanced slider's inset groove, press-to-jump, arrow-key steps and ranges.
#include "widgets/AdvancedSlider.h"
#include "widgets/TimeEdit.h"
#include "widgets/VolumeControl.h"

#include <QApplication>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Brenic;

TEST(TimeEdit, PicksTheFirstFormatThatShowsTheMaximumWithoutLoss)
{
    const QStringList list = {"mm:ss", "h:mm:ss", "hh:mm:ss"};
    const struct {
        QTime maximum;
        const char* format;
        const char* shown;
    } rows[] = {
        {QTime(0, 1, 30, 1), "mm:ss", "01:30"},
        {QTime(0, 59, 59, 999), "mm:ss", "59:59"},
        {QTime(1, 0, 0, 0), "h:mm:ss", "1:00:00"},
        {QTime(12, 30, 0, 0), "h:mm:ss", "12:30:00"},
    };
    for (const auto& row : rows) {
        Gui::TimeEdit edit;
        edit.setProperty("forceMaxtimeFormat", true);
        edit.setProperty("displayFormatList", list);
        edit.setMaximumTime(row.maximum);
        edit.setTime(row.maximum);
        EXPECT_EQ(edit.displayFormat(), row.format) << qPrintable(row.maximum.toString());
        EXPECT_EQ(edit.text(), row.shown);
    }
    // Without forcing, the time shown decides: a short time under a long maximum.
    Gui::TimeEdit edit;
    edit.setDisplayFormatList(list);
    edit.setMaximumTime(QTime(2, 0));
    edit.setTime(QTime(0, 5, 0));
    EXPECT_EQ(edit.text(), "05:00");
    // An empty list keeps the format given.
    EXPECT_EQ(Gui::TimeEdit::BestFormat({}, QTime(0, 1)), "hh:mm:ss");
}

TEST(TimeEdit, EnterAndReturnEmitEnterPressed)
{
    Gui::TimeEdit edit;
    QSignalSpy enters(&edit, &Gui::TimeEdit::EnterPressed);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(enters.count(), 2);
}

TEST(VolumeControl, ReportsWhatItShowsAndTheSliderUnmutes)
{
    Gui::VolumeControl control;
    QSignalSpy volumes(&control, &Gui::VolumeControl::VolumeChanged);
    QSignalSpy mutes(&control, &Gui::VolumeControl::Muted);
    // Also the level it shows already: the listener may not know it yet.
    control.SetVolume(100);
    control.SetVolume(40);
    control.SetVolume(250);  // kept within 0..100
    ASSERT_EQ(volumes.count(), 3);
    EXPECT_EQ(volumes.at(0).at(0).toInt(), 100);
    EXPECT_EQ(volumes.at(1).at(0).toInt(), 40);
    EXPECT_EQ(volumes.at(2).at(0).toInt(), 100);
    EXPECT_EQ(control.Volume(), 100);
    control.Mute(true);
    EXPECT_EQ(mutes.count(), 1);
    EXPECT_TRUE(control.MuteButton()->isChecked());
    // The user moves the slider while muted: the sound comes back at that level.
    volumes.clear();
    control.Slider()->setValue(30);
    ASSERT_EQ(mutes.count(), 2);
    ASSERT_EQ(volumes.count(), 1);
    EXPECT_FALSE(mutes.last().at(0).toBool());
    EXPECT_EQ(volumes.last().at(0).toInt(), 30);
    // The button mutes.
    control.MuteButton()->click();
    EXPECT_TRUE(control.IsMuted());
    EXPECT_TRUE(mutes.last().at(0).toBool());
}

TEST(AdvancedSlider, TheGrooveKeepsClearOfTheInsetAndAPressJumpsThere)
{
    Gui::AdvancedSlider slider;
    slider.resize(400, 24);
    slider.setRange(0, 1000);
    slider.setThumbLayoutInset(50);
    EXPECT_EQ(slider.ValueToX(0), 50);
    EXPECT_EQ(slider.ValueToX(1000), 350);
    EXPECT_EQ(slider.ValueToX(500), 200);
    EXPECT_EQ(slider.XToValue(10), 0);
    EXPECT_EQ(slider.XToValue(390), 1000);
    // A full int range maps without overflow.
    slider.setRange(0, INT_MAX);
    EXPECT_EQ(slider.ValueToX(INT_MAX), 350);
    EXPECT_EQ(slider.XToValue(200), INT_MAX / 2 + 1);
    slider.setRange(0, 1000);

    // Paging by default; with the option cleared a press moves the thumb and holds it.
    slider.setPageStep(10);
    slider.setValue(0);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(275, 12));
    EXPECT_EQ(slider.value(), 10);
    slider.setPageStepOnGrooveClick(false);
    QSignalSpy presses(&slider, &QAbstractSlider::sliderPressed);
    QSignalSpy releases(&slider, &QAbstractSlider::sliderReleased);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(275, 12));
    EXPECT_EQ(slider.value(), 750);
    EXPECT_TRUE(slider.isSliderDown());
    QMouseEvent move(QEvent::MouseMove, QPointF(125, 12), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    EXPECT_EQ(slider.value(), 250);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(125, 12));
    EXPECT_EQ(presses.count(), 1);
    EXPECT_EQ(releases.count(), 1);
}

TEST(AdvancedSlider, ArrowsStepTheDefaultThumbAndRangesReplaceOnlyWhenDifferent)
{
    Gui::AdvancedSlider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    QSignalSpy steps(slider.defaultThumb(), &Gui::AdvancedSliderThumb::stepped);
    QSignalSpy values(slider.defaultThumb(), &Gui::AdvancedSliderThumb::valueChanged);
    QTest::keyClick(&slider, Qt::Key_Left);
    QTest::keyClick(&slider, Qt::Key_Right);
    ASSERT_EQ(steps.count(), 2);
    EXPECT_EQ(steps.at(0).at(0).toInt(), -1);
    EXPECT_EQ(steps.at(1).at(0).toInt(), 1);
    EXPECT_EQ(slider.value(), 50);  // a step is the owner's to make
    slider.defaultSliderSetValue(60);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(slider.defaultThumb()->Value(), 60);

    const QVector<Gui::AdvancedSlider::Range> ranges = {{0, 20, false}, {20, 40, true}, {40, 100, false}};
    slider.setRanges(ranges);
    EXPECT_TRUE(slider.rangesChanged());
    slider.updateThumbLayout();
    slider.setRanges(ranges);
    EXPECT_FALSE(slider.rangesChanged());
    EXPECT_EQ(slider.ranges(), ranges);

    // Named thumbs keep their own values and limits.
    Gui::AdvancedSliderThumb* marker = slider.addThumb("marker");
    EXPECT_EQ(slider.addThumb("marker"), marker);
    marker->SetLimits(10, 30);
    marker->SetValue(90);
    EXPECT_EQ(marker->Value(), 30);
    EXPECT_EQ(slider.value(), 60);
    slider.removeThumb("marker");
    EXPECT_EQ(slider.thumb("marker"), nullptr);
}
