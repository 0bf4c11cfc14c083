// The player's transport panel: the timeline's units (10 us steps, milliseconds out, long sources
// without overflow) and its tool tip, the panel logic over the real panel with a recording observer
// (drags, held thumb, time-edit limits, enabled controls, Enter in the elapsed time, volume), the
// full-screen placement and its animations, the panel's form and floating edits, and with the real
// player controller: a frame step that pauses first, the play/pause look and the volume stored
// across a restart.
#include "Player/ControlPanelSwitcher.h"
#include "Player/ConverterTimeline.h"
#include "Player/PlayerControlPanel.h"
#include "Player/PlayerController.h"
#include "Player/PlayerSettings.h"
#include "Player/TrimControlPanel.h"
#include "support/ClipSuite.h"
#include "support/PreviewFixture.h"
#include "support/TestCatalogue.h"
#include "support/WaitUntil.h"

#include "engine/TranscoderModel.h"
#include "framework/ResourcePaths.h"
#include "framework/SettingsManager.h"
#include "player/VideoPlaybackWindow.h"
#include "widgets/TimeEdit.h"
#include "widgets/VolumeControl.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace Brenic;

namespace {

// Times handed to the panel and the timeline are in microseconds, so ten seconds are 10 * kSecond.
// At the fine step of 10 us a second is 100000 slider steps, and at the default step a second is
// 1000.
const long long kSecond = 1000000;

// Keeps what the panel logic reports, one list for each kind of report. Order is kept within a
// list but not between lists, so a test that needs to know whether a button came before a position
// cannot read it here. Entering, leaving and the start and end of a drag leave no trace.
struct RecordingObserver : IControlPanelEventObserver {
    std::vector<Player::avTime> positions;
    std::vector<int> buttons;
    std::vector<std::pair<int, bool>> checks;
    std::vector<int> volumes;
    std::vector<bool> mutes;
    void OnMouseEnteredPanel() override {}
    void OnMouseLeftPanel() override {}
    void OnStartPositionChange() override {}
    void OnStopPositionChange() override {}
    void OnPositionChanged(Player::avTime p) override { positions.push_back(p); }
    void OnButtonClicked(BtnCode c) override { buttons.push_back(c); }
    void OnCheckboxSwitched(BtnCode c, bool b) override { checks.push_back({c, b}); }
    void OnAudioVolumeChanged(int v) override { volumes.push_back(v); }
    void OnAudioMuted(bool m) override { mutes.push_back(m); }
};

// The real panel, bound to a switcher and an observer.
struct BoundPanel {
    // Declared before the logic that is bound to it, so the panel is built first and destroyed
    // after it.
    PlayerControlPanel panel;
    ControlPanelSwitcher logic;
    RecordingObserver observer;
    BoundPanel()
    {
        logic.InitializeWithWidget(&panel);
        // Set after the binding, so that reports made while the controls are first filled do not
        // land in the lists.
        logic.observer = &observer;
    }
    // Plays the engine's part: first the source with its duration in microseconds, then which
    // streams it has. It may be called again on the same panel to change the source, and the
    // observer's lists are not emptied by that.
    void Load(long long duration, bool video = true, bool audio = true)
    {
        // The name has to be non-empty, since an empty one means that no source is loaded. No file
        // is opened here.
        emit logic.SetSourceSignal("clip.mp4", duration);
        logic.OnFile(video, audio);
    }
    ConverterTimeline* Timeline() { return panel.GetProgress(); }
};

} // namespace

TEST(ConverterTimeline, CountsTenMicrosecondStepsAndReportsMilliseconds)
{
    ConverterTimeline timeline;
    // The qualified call goes round the timeline's own setRange, which takes microseconds, so no
    // step has been worked out from a duration yet. Five seconds then land on 5000000 / 1000 =
    // 5000.
    timeline.QAbstractSlider::setRange(0, 100000);
    timeline.setValue(5 * kSecond);
    EXPECT_EQ(timeline.value(), 5000) << "before a range a step is a millisecond";
    // Ten seconds are 10000000 us, and at 10 us a step that gives a maximum of 1000000.
    timeline.setRange(0, 10 * kSecond);
    EXPECT_EQ(timeline.minimum(), 0);
    EXPECT_EQ(timeline.maximum(), 1000000);
    QSignalSpy reported(&timeline, &ConverterTimeline::TimelineValueChanged);
    // A raw step, as a drag would set it: 123456 steps are 1234560 us, reported as 1234 ms with
    // the rest cut off.
    timeline.QAbstractSlider::setValue(123456);
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.at(0).at(0).toInt(), 1234);
    // The timeline's own setValue takes microseconds and divides by the step: 5000000 / 10 =
    // 500000. The qualified call above took steps, so the two must not be mixed up.
    timeline.setValue(5 * kSecond);
    EXPECT_EQ(timeline.value(), 500000);
}

TEST(ConverterTimeline, SourcesBeyondTheIntRangeOfStepsStayInRange)
{
    // The step grows tenfold when the count would pass the int limit of 2147483647. At 10 us that
    // limit is about 5 h 57 min 54 s: the second row needs 2142000000 steps and fits, six hours
    // would need 2160000000 and go to 100 us. Twenty days would need 17280000000 steps at 100 us,
    // so they take 1000 us and 1728000000 steps.
    const struct {
        long long duration;
        long long step;
    } rows[] = {
        {10 * kSecond, 10},
        {(5 * 3600 + 57 * 60) * kSecond, 10},  // still fits at 10 us
        {6 * 3600 * kSecond, 100},
        {30 * 3600 * kSecond, 100},
        {1728000 * kSecond, 1000},  // twenty days
    };
    for (const auto& row : rows) {
        ConverterTimeline timeline;
        timeline.setRange(0, row.duration);
        EXPECT_EQ(timeline.MicrosecondsPerStep(), row.step) << row.duration;
        // An overflowed count would typically show up as a negative maximum.
        EXPECT_GT(timeline.maximum(), 0) << row.duration;
        // Rounding to whole steps may lose up to a step, which is why the tolerance is the row's
        // own step.
        EXPECT_NEAR(double(timeline.ToTime(timeline.maximum())), double(row.duration), double(row.step));
        // A position near the end comes back as itself, in milliseconds too.
        const long long late = row.duration - 7 * kSecond;
        // Created after setRange, so that a report caused by the new range is not counted with the
        // one expected from setValue.
        QSignalSpy reported(&timeline, &ConverterTimeline::TimelineValueChanged);
        timeline.setValue(late);
        EXPECT_NEAR(double(timeline.ToTime(timeline.value())), double(late), double(row.step));
        ASSERT_EQ(reported.count(), 1);
        // For twenty days the late position is 1727993000 ms. Multiplying steps by the step length
        // has to be done in 64 bits to get there, as the time in microseconds is far beyond an
        // int.
        EXPECT_EQ(reported.at(0).at(0).toLongLong(), late / 1000);
    }
}

TEST(ConverterTimeline, TheToolTipShowsTheTimeUnderTheMouseInTheShortestFittingFormat)
{
    ConverterTimeline timeline;
    timeline.setDisplayFormatList({"mm:ss", "h:mm:ss", "hh:mm;ss"});
    timeline.resize(520, 20);
    // The inset is taken off both ends: 520 - 2 * 60 = 400, so the groove ends at x 460.
    timeline.setThumbLayoutInset(60);  // the groove spans 400 px from x 60
    timeline.setRange(0, 2 * 3600 * kSecond);
    // 200 of 400 px is half of two hours. The next line asks for a quarter, thirty minutes, which
    // needs no hour field and so takes the shorter first format.
    EXPECT_EQ(timeline.TimeTextAt(60 + 200), "1:00:00");
    EXPECT_EQ(timeline.TimeTextAt(60 + 100), "30:00");
    // Left of the groove counts as its start, and x 500, right of its end at 460, counts as the
    // full duration.
    EXPECT_EQ(timeline.TimeTextAt(20), "00:00");
    EXPECT_EQ(timeline.TimeTextAt(500), "2:00:00");
    // Past a day the hours count on.
    timeline.setRange(0, 30 * 3600 * kSecond);
    // QTime cannot hold 30 hours, so this text depends on hours being counted apart from a time of
    // day.
    EXPECT_EQ(timeline.TimeTextAt(500), "30:00:00");

    // A real mouse move shows it.
    timeline.setRange(0, 2 * 3600 * kSecond);
    timeline.show();
    // Sent straight to the widget, so neither the real cursor nor mouse tracking plays a part. The
    // x of 160 is 100 px into the groove, the same thirty minutes as above.
    QMouseEvent move(QEvent::MouseMove, QPointF(160, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&timeline, &move);
    EXPECT_EQ(QToolTip::text(), "30:00");
    // The tool tip belongs to the whole application and would otherwise be left up for the tests
    // that follow.
    QToolTip::hideText();
}

TEST(ControlPanelLogic, DraggingReportsPositionsAndHoldsOffTheEngine)
{
    BoundPanel b;
    b.Load(10 * kSecond);
    ConverterTimeline* timeline = b.Timeline();
    // A value set by the program moves the display only.
    timeline->setValue(2 * kSecond);
    EXPECT_TRUE(b.observer.positions.empty());
    EXPECT_EQ(b.logic.Position(), 2 * kSecond);

    // Emitted by hand in place of a mouse press. From here until sliderReleased the thumb counts
    // as held: changes of value are reported as positions, and positions from the engine are held
    // off.
    emit timeline->sliderPressed();
    timeline->QAbstractSlider::setValue(150000);  // 1500 ms
    ASSERT_EQ(b.observer.positions.size(), 1u);
    // 150000 steps of 10 us are 1.5 s. The observer gets microseconds, although the timeline
    // itself reports 1500 in milliseconds.
    EXPECT_EQ(b.observer.positions[0], 1500000);
    // The engine's position waits while the thumb is held.
    emit b.logic.SetPositionSignal(4 * kSecond);
    EXPECT_EQ(timeline->value(), 150000);
    // A value at the duration is not a position.
    timeline->QAbstractSlider::setValue(1000000);
    EXPECT_EQ(b.observer.positions.size(), 1u);
    emit timeline->sliderReleased();
    // Sent afresh after the release, so the test does not rely on the earlier position having been
    // kept. The timeline and the elapsed time now both follow it.
    emit b.logic.SetPositionSignal(4 * kSecond);
    EXPECT_EQ(timeline->value(), 400000);
    EXPECT_EQ(b.panel.GetProgressEdit()->time(), QTime(0, 0, 4));
}

TEST(ControlPanelLogic, PositionsFromAnotherThreadReachThePanelOnTheGuiThread)
{
    BoundPanel b;
    b.Load(10 * kSecond);
    // The emitting thread is not the one the panel lives in, so the connection has to queue the
    // call. A direct call would touch widgets from the wrong thread.
    std::thread engine([&] { emit b.logic.SetPositionSignal(3 * kSecond); });
    // Joining first makes the next check meaningful: the signal has been emitted for certain, and
    // a value still at 0 shows that the call is waiting in the event queue.
    engine.join();
    EXPECT_EQ(b.Timeline()->value(), 0);  // queued, not yet run
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return b.Timeline()->value() == 300000; }));
}

TEST(ControlPanelLogic, TimeLimitsAndEnabledControlsFollowTheSource)
{
    BoundPanel b;
    QAbstractButton* prev = b.panel.GetPrevFrameButton();
    QAbstractButton* next = b.panel.GetNextFrameButton();
    QAbstractButton* play = b.panel.GetPlayPauseButton();
    QAbstractButton* full = b.panel.GetFullscreenButton();
    Gui::VolumeControl* volume = b.panel.GetVolumeControl();

    b.Load(90 * kSecond);
    // The limit is the duration plus one millisecond: 90 s give 0:01:30.001. The total edit is set
    // to that same time, and its mm:ss format drops the millisecond, which leaves 01:30.
    EXPECT_EQ(b.panel.GetProgressEdit()->maximumTime(), QTime(0, 1, 30, 1));
    EXPECT_EQ(b.panel.GetTotalEdit()->maximumTime(), QTime(0, 1, 30, 1));
    EXPECT_EQ(b.panel.GetTotalEdit()->time(), QTime(0, 1, 30, 1));
    EXPECT_EQ(b.panel.GetTotalEdit()->displayFormat(), "mm:ss");
    EXPECT_EQ(b.panel.GetTotalEdit()->text(), "01:30");
    EXPECT_EQ(b.panel.GetProgressEdit()->text(), "00:00");
    EXPECT_TRUE(play->isEnabled());
    // A step back needs a position after 0 and a step on needs one before the duration. The
    // positions of 65 s and 90 s below move the panel from one case to the other.
    EXPECT_FALSE(prev->isEnabled()) << "at the start";
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(b.Timeline()->isEnabled());
    emit b.logic.SetPositionSignal(65 * kSecond);
    EXPECT_TRUE(prev->isEnabled());
    EXPECT_EQ(b.panel.GetProgressEdit()->text(), "01:05");
    emit b.logic.SetPositionSignal(90 * kSecond);
    EXPECT_FALSE(next->isEnabled()) << "at the end";

    // An hour and more shows hours.
    b.Load(3600 * kSecond + 5 * kSecond);
    EXPECT_EQ(b.panel.GetTotalEdit()->text(), "1:00:05");

    // Sound alone: no full screen, the volume works.
    b.Load(90 * kSecond, false, true);
    EXPECT_FALSE(full->isEnabled());
    EXPECT_TRUE(volume->isEnabled());

    // No source: everything off, the play look, the timeline at 0 over 0..1 s.
    emit b.logic.SetSourceSignal(std::string(), 0);
    for (QWidget* w : std::initializer_list<QWidget*>{prev, next, play, full, volume, b.Timeline()})
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    EXPECT_TRUE(b.logic.IsPlay());
    EXPECT_EQ(b.logic.Position(), 0);
    EXPECT_EQ(b.Timeline()->value(), 0);
    // A duration of 0 would leave the slider an empty range, so it gets one second in its place.
    // The elapsed time's limit on the next line still follows the real duration, 0 plus one
    // millisecond.
    EXPECT_EQ(b.Timeline()->ToTime(b.Timeline()->maximum()), 1000000);
    EXPECT_EQ(b.panel.GetProgressEdit()->maximumTime(), QTime(0, 0, 0, 1));
    // Moves of the timeline without a source report nothing.
    emit b.Timeline()->sliderPressed();
    // Step 500 lies inside that one-second range and differs from 0, so the value really changes
    // while the thumb is held. The missing source is what keeps it from being reported.
    b.Timeline()->QAbstractSlider::setValue(500);
    EXPECT_TRUE(b.observer.positions.empty());
}

TEST(ControlPanelLogic, EnterInTheElapsedTimeSeeksThereWithinTheSource)
{
    BoundPanel b;
    b.Load(90 * kSecond);
    // The panel hands out the edit under a more general type, and EnterPressed belongs to
    // Gui::TimeEdit.
    auto* edit = qobject_cast<Gui::TimeEdit*>(b.panel.GetProgressEdit());
    ASSERT_NE(edit, nullptr);
    // Setting the time alone must not seek. The count of exactly one after Enter covers that as
    // well.
    edit->setTime(QTime(0, 1, 5));
    emit edit->EnterPressed();
    ASSERT_EQ(b.observer.positions.size(), 1u);
    EXPECT_EQ(b.observer.positions[0], 65 * kSecond);
    // Past the end: the last moment of the source.
    b.Load(30 * kSecond);
    // Loading 30 s has set the limit to 30.001 s, and the edit would cut 1:05 down to it. Raising
    // the limit lets the too late time reach the logic, which has to bound it itself.
    edit->setMaximumTime(QTime(0, 59, 59));
    edit->setTime(QTime(0, 1, 5));
    emit edit->EnterPressed();
    ASSERT_EQ(b.observer.positions.size(), 2u);
    // One microsecond before the end, 29999999, since the duration itself is not a position that
    // can be sought.
    EXPECT_EQ(b.observer.positions[1], 30 * kSecond - 1);
}

TEST(ControlPanelLogic, ButtonsVolumeAndThePlayPauseLook)
{
    BoundPanel b;
    b.Load(10 * kSecond);
    QAbstractButton* play = b.panel.GetPlayPauseButton();
    // The property is true while a click would start playing, so it reads the opposite of whether
    // the player is running.
    EXPECT_TRUE(play->property("isPlay").toBool());
    // The cache key identifies the icon's contents, so a different key shows that another icon was
    // set without comparing pixels.
    const qint64 playIcon = play->icon().cacheKey();
    b.logic.OnPlay();
    EXPECT_FALSE(play->property("isPlay").toBool());
    EXPECT_NE(play->icon().cacheKey(), playIcon) << "the pause look";
    b.logic.OnStop();
    EXPECT_TRUE(play->property("isPlay").toBool());

    play->click();
    // The observer records and moves nothing, so the position would stay at 0 with the
    // previous-frame button disabled, and click() on a disabled button does nothing. At 1 s of 10
    // both frame buttons are enabled.
    emit b.logic.SetPositionSignal(kSecond);
    b.panel.GetNextFrameButton()->click();
    b.panel.GetPrevFrameButton()->click();
    EXPECT_EQ(b.observer.buttons, (std::vector<int>{BtnPlayPause, BtnNextFrame, BtnPrevFrame}));
    // The level the controller gave survives the full-screen switch's refresh of the control.
    emit b.logic.SetAudioVolumeSignal(100);
    // A checkable button: its click arrives as a switched checkbox with the new state, not among
    // the plain buttons.
    b.panel.GetFullscreenButton()->click();
    EXPECT_EQ(b.panel.GetVolumeControl()->Volume(), 100);
    ASSERT_EQ(b.observer.checks.size(), 1u);
    EXPECT_EQ(b.observer.checks[0], std::make_pair(int(BtnFullscreen), true));
    EXPECT_TRUE(b.panel.GetFullscreenButton()->isChecked());

    // The controller's volume moves the control, which reports it like the user's.
    emit b.logic.SetAudioVolumeSignal(40);
    EXPECT_EQ(b.panel.GetVolumeControl()->Volume(), 40);
    EXPECT_EQ(b.logic.Volume(), 40);
    // Moves the slider as the user would. Earlier levels are in the list too, so the last entry is
    // the one to compare.
    b.panel.GetVolumeControl()->Slider()->setValue(70);
    EXPECT_EQ(b.observer.volumes.back(), 70);
    b.panel.GetVolumeControl()->MuteButton()->click();
    EXPECT_TRUE(b.logic.IsMuted());
    ASSERT_FALSE(b.observer.mutes.empty());
    EXPECT_TRUE(b.observer.mutes.back());
}

TEST(ControlPanelSwitcher, FullScreenPlacesTheStripAtTheBottomAndSlidesIt)
{
    PlayerControlPanel panel;
    ControlPanelSwitcher switcher;
    switcher.InitializeWithWidget(&panel);
    switcher.SetShowHideDuration(10);
    // Lifts the form's own minimum so that the panel can be fixed at a height of 60, on which the
    // rectangles below are worked out.
    panel.setMinimumSize(0, 0);
    panel.setGeometry(30, 40, 1000, 60);
    panel.setFixedHeight(60);
    // The cursor has not been placed anywhere, so in a window the answer must be true without
    // regard to the mouse.
    EXPECT_TRUE(switcher.IsCursorOverPanel()) << "windowed";

    switcher.GoFullscreenOn(QRect(0, 0, 1920, 1080));
    // 1080 - 60 - 1 = 1019: one row stays free under the strip. QRect::bottom() is top + height -
    // 1, hence 1078 on the next line.
    EXPECT_EQ(panel.geometry(), QRect(0, 1019, 1920, 60));
    EXPECT_EQ(panel.geometry().bottom(), 1078);
    EXPECT_TRUE(panel.GetFullscreenButton()->isChecked());
    EXPECT_TRUE(switcher.IsPanelShown());
    switcher.Hide();
    // The target can be read as soon as Hide is called, while the geometry gets there only when
    // the animation has run. Hidden means a top at 1079, the last row of the screen.
    EXPECT_EQ(switcher.LastAnimationEnd(), QRect(0, 1079, 1920, 60));
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return panel.geometry() == QRect(0, 1079, 1920, 60); }));
    switcher.Hide();  // hidden already: no animation
    // After the second Hide the strip still has to know that it is hidden, or Show would have
    // nothing to slide back.
    switcher.Show();
    EXPECT_EQ(switcher.LastAnimationEnd(), QRect(0, 1019, 1920, 60));
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return panel.geometry() == QRect(0, 1019, 1920, 60); }));

    // Going full screen widened the panel to 1920; the width of 1000 it had before must have been
    // remembered.
    switcher.GoWindowed();
    EXPECT_EQ(panel.width(), 1000);
    EXPECT_EQ(panel.height(), 60);
    EXPECT_FALSE(panel.GetFullscreenButton()->isChecked());
    EXPECT_TRUE(switcher.IsCursorOverPanel());
}

TEST(PlayerControlPanel, TheFormCarriesItsNamesAndHotkeys)
{
    PlayerControlPanel panel;
    EXPECT_EQ(panel.objectName(), "PlayerControlPanel");
    EXPECT_EQ(panel.minimumWidth(), 864);
    // The object name finds the button, and the action id differs from it for the full-screen
    // button. A property that is absent also reads as an empty string, so the rows without a
    // hotkey accept either.
    const struct {
        const char* name;
        const char* actionId;
        const char* hotkey;
    } buttons[] = {
        {"PrevFrame", "PrevFrame", ""},
        {"PlayPause", "PlayPause", "Space"},
        {"NextFrame", "NextFrame", ""},
        {"Fullscreen", "GoFullscreen", "Alt+Enter"},
    };
    for (const auto& row : buttons) {
        auto* button = panel.findChild<QAbstractButton*>(row.name);
        ASSERT_NE(button, nullptr) << row.name;
        EXPECT_EQ(button->property("actionId").toString(), row.actionId);
        EXPECT_EQ(button->property("hotkey").toString(), row.hotkey);
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
    EXPECT_TRUE(panel.GetPlayPauseButton()->property("isPlay").toBool());
    EXPECT_FALSE(panel.GetSnapshotButton()->isEnabled());
    EXPECT_EQ(panel.GetSnapshotButton()->toolTip(), "Take a Snapshot");
    EXPECT_EQ(panel.findChild<QToolButton*>("openEditorButton")->text(), "Edit");
    EXPECT_EQ(panel.GetProgress()->displayFormatList(), (QStringList{"mm:ss", "h:mm:ss", "hh:mm;ss"}));
    EXPECT_EQ(panel.GetTotalEdit()->property("displayFormatList").toStringList(),
              (QStringList{"mm:ss", "h:mm:ss", "hh:mm:ss"}));
    for (const char* name : {"addMarkerButton", "cutIntervalButton", "undoButton", "redoButton"})
        EXPECT_NE(panel.GetTrimControlPanel()->findChild<QToolButton*>(name), nullptr) << name;
    // The edits float over the panel, out of the position row.
    EXPECT_EQ(panel.GetProgressEdit()->parentWidget(), &panel);
    EXPECT_EQ(panel.GetTotalEdit()->parentWidget(), &panel);
    // Mouse events pass through the total time to whatever lies under it.
    EXPECT_TRUE(panel.GetTotalEdit()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The state pages.
    EXPECT_EQ(panel.CurrentControlIndex(), PlayerControlPanel::EditPage);
    panel.ShowCutMarkers();
    EXPECT_EQ(panel.CurrentControlIndex(), PlayerControlPanel::TrimPage);
    // Hiding the markers leads to the empty page, not back to the edit page the panel started
    // with.
    panel.HideCutMarkers();
    EXPECT_EQ(panel.CurrentControlIndex(), PlayerControlPanel::EmptyPage);
    EXPECT_TRUE(panel.MarkersHidden());
    QSignalSpy modes(&panel, &PlayerControlPanel::PlayerViewModeChanged);
    QSignalSpy editor(&panel, &PlayerControlPanel::OpenEditorClicked);
    // Two announcements are expected: Input from this call, then Output from the click on the edit
    // button, which also asks once for the editor to be opened.
    panel.SwitchToInputMode();
    panel.findChild<QToolButton*>("openEditorButton")->click();
    ASSERT_EQ(modes.count(), 2);
    EXPECT_EQ(modes.at(0).at(0).value<PlayerViewMode>(), PlayerViewMode::Input);
    EXPECT_EQ(modes.at(1).at(0).value<PlayerViewMode>(), PlayerViewMode::Output);
    EXPECT_EQ(editor.count(), 1);
}

namespace {

// The box around the light pixels of a picture (the drawn icons are light on a dark button).
QRect LightBox(const QImage& picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) > 150)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Under the program's theme each transport button shows its icon at the icon's own size: the
// theme's padding of tool buttons leaves the fixed-size buttons no room to shrink it.
TEST(PlayerControlPanel, TheTransportIconsAreShownAtTheirSizeUnderTheTheme)
{
    QFile sheet((App::GetPathToResources() / ioPath("themes/Dark/style.qss")).ToQString());
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    // The style sheet applies to the whole application. The inner block destroys the panel before
    // the sheet is taken away at the end of the test.
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    {
        PlayerControlPanel panel;
        // Snapshot is disabled in a fresh panel, and a disabled icon is drawn differently from the
        // plain one it is compared with.
        panel.GetSnapshotButton()->setEnabled(true);
        panel.resize(900, panel.sizeHint().height());
        panel.show();
        // The grab has to come after the window is up, when the sheet and the layout have settled
        // the buttons' sizes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        for (const char* name : {"Snapshot", "PrevFrame", "PlayPause", "NextFrame", "Fullscreen"}) {
            auto* button = panel.findChild<QAbstractButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            // Compares the icon drawn alone at its icon size with the button as painted. A mark 18
            // px wide on its own must measure at least 17 in the button; the one pixel allows for
            // softened edges.
            const QSize drawn = LightBox(button->icon().pixmap(button->iconSize()).toImage()).size();
            const QSize shown = LightBox(button->grab().toImage()).size();
            EXPECT_GE(shown.width(), drawn.width() - 1) << name;
            EXPECT_GE(shown.height(), drawn.height() - 1) << name;
        }
    }
    qApp->setStyleSheet(QString());
}

// The trim bar's buttons look alike when disabled: undo and redo no lighter than the disabled
// scissors and trash beside them, and lighter once they can be used.
TEST(TrimControlPanel, DisabledButtonsLookDisabledAlikeUnderTheTheme)
{
    QFile sheet((App::GetPathToResources() / ioPath("themes/Dark/style.qss")).ToQString());
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    {
        TrimControlPanel bar(nullptr);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        // The lightest grey of a button as drawn.
        auto lightest = [&](const char* name) {
            // Each call grabs the button anew, so the same function can be used before and after
            // the buttons are enabled.
            const QImage shown = bar.findChild<QToolButton*>(name)->grab().toImage();
            int most = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    most = std::max(most, qGray(shown.pixel(x, y)));
            return most;
        };
        // The lighter of the two disabled marks is the yardstick. If it were 90, undo and redo
        // could reach 100 while disabled and would need at least 130 once enabled, so the two
        // states cannot overlap.
        const int disabledMark = std::max(lightest("addMarkerButton"), lightest("cutIntervalButton"));
        for (const char* name : {"undoButton", "redoButton"})
            EXPECT_LE(lightest(name), disabledMark + 10) << name << " while disabled";
        bar.SetUndoButtonEnabled(true);
        bar.SetRedoButtonEnabled(true);
        for (const char* name : {"undoButton", "redoButton"})
            EXPECT_GE(lightest(name), disabledMark + 40) << name << " once enabled";
    }
    qApp->setStyleSheet(QString());
}

TEST(PlayerControlPanel, TheEditsFloatAtTheTimelineEndsAndAnEmptyRangeDisablesIt)
{
    PlayerControlPanel panel;
    panel.resize(864, 107);
    panel.GetProgressEdit()->setFixedWidth(60);
    panel.GetTotalEdit()->setFixedWidth(60);
    // Called directly because the edits' widths were changed after the resize and the panel is not
    // shown, so no layout pass can be counted on.
    panel.UpdateEditPositions();
    // 864 - 60 - 2 = 802: the total time ends 2 px from the right edge, as the elapsed time begins
    // 2 px from the left. The timeline's inset equals the edits' width of 60, which keeps the
    // groove clear of them.
    EXPECT_EQ(panel.GetTotalEdit()->pos(), QPoint(802, 3));
    EXPECT_EQ(panel.GetProgressEdit()->pos(), QPoint(2, 2));
    EXPECT_EQ(panel.GetProgress()->thumbLayoutInset(), 60);

    ConverterTimeline* timeline = panel.GetProgress();
    timeline->setRange(0, 10 * kSecond);
    EXPECT_TRUE(timeline->isEnabled());
    // No switcher is bound here, so it is the timeline and the panel themselves that disable the
    // slider, put in the one-second range and lower the edit's limit.
    timeline->setRange(0, 0);
    EXPECT_FALSE(timeline->isEnabled());
    EXPECT_EQ(timeline->value(), 0);
    EXPECT_EQ(timeline->ToTime(timeline->maximum()), 1000000);
    EXPECT_EQ(panel.GetProgressEdit()->maximumTime(), QTime(0, 0, 0, 1));
    // The saved playback time follows the timeline in microseconds.
    timeline->setRange(0, 10 * kSecond);
    // 2.5 s go in as microseconds and become step 250000. The saved time comes back in
    // microseconds, not steps.
    timeline->setValue(2500000);
    EXPECT_EQ(panel.GetSavedPlaybackTime(), 2500000);
}

namespace {

// Runs the real controller and engine on a small clip. The tests ask NotSetUp() first and return
// early if it holds, because SetUp then stops before any of the members exist.
class PanelWithPlayerTest : public Test::ClipSuite<PanelWithPlayerTest> {
public:
    // One second with both picture and sound, so that the frame steps and the volume have
    // something to work on. The duration checks below count on that length.
    static bool MakeClips(const TestClips::Folder& dir)
    {
        return dir.MakeClip("clip.mkv", 1.0, "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        if (NotSetUp())
            return;
        m_settings = std::make_unique<App::SettingsManager>("ControlPanelTest", "Reelsmith", false);
        // Stored settings outlive a run, as the restart test needs, so a level or mute left from
        // before is removed to start from the defaults.
        m_settings->Remove(Settings::audioVolume);
        m_settings->Remove(Settings::audioIsMuted);
        m_model = std::make_unique<TranscoderModel>(1);
        // The returned id is what Load later hands to the controller, which finds the clip in the
        // model by it.
        m_uid = Brenic::Test::AddAnalysedClip(*m_model, P("clip.mkv"), ioPath(s_dir->Path().string()));
        Start();
    }
    void TearDown() override { Stop(); }

    // The player window's parts, as the player's mediator puts them together.
    void Start()
    {
        m_stack = Brenic::Test::PreviewStack();
        m_panel = std::make_unique<PlayerControlPanel>();
        m_controller = std::make_unique<PlayerController>(*m_model, m_settings.get(), Player::AudioOutputDevice::Create(true));
        Brenic::Test::StartPlayer(*m_controller, *m_stack, *m_panel);
    }
    // The controller goes first, since it was started on the panel and the stack. Resetting an
    // empty pointer does nothing, so TearDown may call this even if Start never ran.
    void Stop()
    {
        m_controller.reset();
        m_panel.reset();
        m_stack.reset();
    }
    void Load()
    {
        m_controller->SetFileForPlayback(m_uid);
        // Two stages: the engine finishes its work on its own side, then the event loop delivers
        // the reports it queued for the panel. The other way round, late reports would still be
        // waiting.
        m_controller->Engine().WaitIdle();
        QCoreApplication::processEvents();
    }
    void Settle()
    {
        m_controller->Engine().WaitIdle();
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the settings and the model, which the controller
    // was given, outlive it.
    std::unique_ptr<App::SettingsManager> m_settings;
    std::unique_ptr<TranscoderModel> m_model;
    std::string m_uid;
    std::unique_ptr<QStackedWidget> m_stack;
    std::unique_ptr<PlayerControlPanel> m_panel;
    std::unique_ptr<PlayerController> m_controller;
};

} // namespace

TEST_F(PanelWithPlayerTest, TheLoadedClipFillsThePanelAndPlayShowsThePauseLook)
{
    if (NotSetUp())
        return;
    EXPECT_FALSE(m_panel->GetPlayPauseButton()->isEnabled()) << "nothing loaded";
    Load();
    EXPECT_TRUE(m_panel->GetPlayPauseButton()->isEnabled());
    EXPECT_TRUE(m_panel->GetProgress()->isEnabled());
    EXPECT_EQ(m_panel->GetTotalEdit()->displayFormat(), "mm:ss");
    // The text is cut to whole seconds, so a clip a little short of one second shows 00:00 and one
    // a little over shows 00:01. The range is checked for the same reason with 50 ms to spare.
    EXPECT_TRUE(m_panel->GetTotalEdit()->text().startsWith("00:0")) << qPrintable(m_panel->GetTotalEdit()->text());
    EXPECT_NEAR(double(m_panel->GetProgress()->ToTime(m_panel->GetProgress()->maximum())), 1e6, 50000);
    m_panel->GetPlayPauseButton()->click();
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Playing);
    EXPECT_FALSE(m_panel->GetPlayPauseButton()->property("isPlay").toBool());
    // Playing moves the timeline through the engine's positions.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return m_panel->GetProgress()->value() > 0; }));
    m_panel->GetPlayPauseButton()->click();
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused);
    EXPECT_TRUE(m_panel->GetPlayPauseButton()->property("isPlay").toBool());
    // Dragging the timeline seeks the engine.
    Settle();
    ConverterTimeline* timeline = m_panel->GetProgress();
    // Without the press, setValue would move the display and seek nothing. The release has to come
    // before Settle, or the engine's new position would be held off.
    emit timeline->sliderPressed();
    timeline->setValue(600000);
    emit timeline->sliderReleased();
    Settle();
    // The engine may stop on a neighbouring picture, and 40000 us is the length of one at 25 per
    // second.
    EXPECT_NEAR(double(m_panel->GetSavedPlaybackTime()), 600000, 40000);
}

TEST_F(PanelWithPlayerTest, AFrameStepWhilePlayingPausesFirstThenSteps)
{
    if (NotSetUp())
        return;
    Load();
    // The engine is said to play (its report of playing), while it is held at the start, so
    // that the step's effect can be read exactly.
    m_controller->HandleStatusChange(Player::IPlayerControl::psPlaybackStarted);
    QCoreApplication::processEvents();
    ASSERT_FALSE(m_panel->GetPlayPauseButton()->property("isPlay").toBool());
    std::vector<qint64> positions;
    // Declared after the list, so it is destroyed first and the connection ends before the list
    // that the lambda writes to is gone.
    QObject receiver;
    QObject::connect(m_controller.get(), &PlayerController::PositionChanged, &receiver,
                     [&](qint64 p) { positions.push_back(p); });
    m_panel->GetNextFrameButton()->click();
    // Read at once after the click: the pause has to show without waiting for the engine, while
    // the step itself is looked for after Settle.
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused);
    EXPECT_TRUE(m_panel->GetPlayPauseButton()->property("isPlay").toBool());
    Settle();
    ASSERT_FALSE(positions.empty()) << "the step ran";
    EXPECT_EQ(positions.back(), 40000) << "one picture on (25 per second)";
    // 40000 us at 10 us a step.
    EXPECT_EQ(m_panel->GetProgress()->value(), 4000);
}

TEST_F(PanelWithPlayerTest, TheVolumeIsStoredAndShownAfterARestart)
{
    if (NotSetUp())
        return;
    EXPECT_EQ(m_panel->GetVolumeControl()->Volume(), Settings::audioVolumeDefault);
    Load();
    m_panel->GetVolumeControl()->Slider()->setValue(35);
    m_panel->GetVolumeControl()->MuteButton()->click();
    // The fallbacks of -1 and false differ from the expected values, so a setting that was not
    // stored cannot pass for one that was.
    EXPECT_EQ(m_settings->GetInt(Settings::audioVolume, -1), 35);
    EXPECT_TRUE(m_settings->GetBool(Settings::audioIsMuted, false));
    // The controller holds a plain pointer to the settings manager, so it must be gone before the
    // manager is replaced.
    Stop();
    // Released in a step of its own, because in a plain assignment the new manager would be
    // created while the old one still existed. What the new one reads must come from the store.
    m_settings.reset();
    m_settings = std::make_unique<App::SettingsManager>("ControlPanelTest", "Reelsmith", false);
    Start();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_panel->GetVolumeControl()->Volume(), 35);
    EXPECT_TRUE(m_panel->GetVolumeControl()->IsMuted());
}

TEST_F(PanelWithPlayerTest, ClicksOnThePictureToggleOnceAlsoForADoubleClick)
{
    if (NotSetUp())
        return;
    Load();
    // Watching the play button shows that a click on the picture takes the same path as a click on
    // the button.
    QSignalSpy clicks(m_panel->GetPlayPauseButton(), &QAbstractButton::clicked);
    QObject* picture = Player::VideoViewInputTarget(m_controller->VideoView());
    ASSERT_NE(picture, nullptr);
    // The last argument is the set of buttons still down after the event: the left one for a
    // press, none for a release.
    auto send = [&](QObject* to, QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(20, 20), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    };
    // The four events Qt sends for a double click, where the second press arrives as
    // MouseButtonDblClick. If that toggled too, there would be two clicks and the player would be
    // paused again.
    send(picture, QEvent::MouseButtonPress, Qt::LeftButton);
    send(picture, QEvent::MouseButtonRelease, Qt::NoButton);
    send(picture, QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(picture, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Playing);
    // A press on the page without a picture toggles too.
    send(m_stack->widget(0), QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused);
}

TEST_F(PanelWithPlayerTest, FullScreenHidesThePanelAfterARestAndAMoveOverThePictureBringsItBack)
{
    if (NotSetUp())
        return;
    // Shortens the wait before the panel hides. It is set before full screen is entered, though
    // the controller was already built in SetUp.
    m_settings->SetInt(Settings::FULLSCREEN_INACTIVITY_TIMEOUT, 30);
    Load();
    m_stack->show();
    m_panel->show();
    ControlPanelSwitcher* switcher = m_controller->Switcher();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QSignalSpy modes(m_panel.get(), &PlayerControlPanel::PlayerViewModeChanged);
    m_controller->ToggleFullScreen(true);
    EXPECT_TRUE(switcher->IsFullscreen());
    EXPECT_EQ(m_panel->geometry().bottom(), screen.bottom() - 1);
    // The form's minimum width of 864 wins on a narrower screen: 800 px would still give a panel
    // 864 wide.
    EXPECT_EQ(m_panel->width(), std::max(screen.width(), m_panel->minimumWidth()));
    EXPECT_EQ(modes.count(), 1) << "the view mode is announced again";
    // The mouse rests away from the panel: it slides out and the cursor goes.
    QCursor::setPos(screen.center().x(), screen.top() + 5);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return !switcher->IsPanelShown(); }));
    // The same end as in the switcher's own test, with the top on the screen's last row.
    EXPECT_EQ(switcher->LastAnimationEnd().top(), screen.bottom());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_FALSE(m_panel->isVisible());
    // A move over the picture brings it back, and the widget shows a moment later.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Player::VideoViewInputTarget(m_controller->VideoView()), &move);
    // The state and the cursor change within the event itself, while the widget's visibility has
    // to be waited for.
    EXPECT_TRUE(switcher->IsPanelShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return m_panel->isVisible(); }));
    // Resting again hides it once more; leaving full screen brings back the cursor it took.
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return !switcher->IsPanelShown(); }));
    // Left while the panel is hidden and the blank cursor is in force. An override cursor covers
    // the whole application until it is restored, so leaving must take back the one that hiding
    // set.
    m_controller->ToggleFullScreen(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(switcher->IsFullscreen());
    EXPECT_FALSE(m_panel->GetFullscreenButton()->isChecked());
}
