/*
 * Checks the popup panel of check boxes that picks audio tracks, and the chooser widget that opens
 * it and shows the choice as text. The panel tests fill a panel, set a limit and a selection,
 * click boxes and read back the ticks, the limit note and the order of the signals. The chooser
 * tests cover its text and tool tip, when it builds its panel, how it refills that panel and where
 * the panel opens. Both the note and the tool tip are brought up to date by painting, so the tests
 * grab a widget before reading them.
 */
#include "List/ComboBoxForMediaStreams.h"
#include "List/StreamsPanel.h"
#include "support/DarkTheme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using Brenic::ComboBoxForMediaStreams;
using Brenic::StreamsPanel;

namespace {

// Three tracks at indexes 0 to 2 and the "No Audio" entry last, at index 3. The index lists in the
// tests below rely on this order.
const QStringList THREE_TRACKS{"English", "German", "French", "No Audio"};

// The boxes come in entry order, so index i is entry i, although "No Audio" is drawn first in the
// layout.
QList<QCheckBox*> Boxes(const StreamsPanel& panel)
{
    return panel.findChildren<QCheckBox*>();
}

// The indexes come out in ascending order, whatever the order of the clicks.
QVector<int> Ticked(const StreamsPanel& panel)
{
    QVector<int> ticked;
    const QList<QCheckBox*> boxes = Boxes(panel);
    for (int i = 0; i < boxes.size(); ++i) {
        if (boxes.at(i)->checkState() == Qt::Checked)
            ticked << i;
    }
    return ticked;
}

// Works on a panel that was never shown too, since grab renders hidden widgets.
QString Note(StreamsPanel& panel)
{
    panel.grab(); // paints, which writes the note
    return panel.findChild<QLabel*>("descriptionLabel")->text();
}

// Gives null when no tool button has that object name, and the callers click the result at once.
QToolButton* Button(const StreamsPanel& panel, const char* name)
{
    return panel.findChild<QToolButton*>(name);
}

} // namespace

TEST(StreamsPanel, NoAudioBoxIsDrawnOnTopAboveTheSeparator)
{
    StreamsPanel panel(nullptr);
    panel.addItems(THREE_TRACKS);
    const QList<QCheckBox*> boxes = Boxes(panel);
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_EQ(boxes.at(3)->text(), "No Audio") << "box order stays the entry order";

    auto* layout = panel.findChild<QVBoxLayout*>("streamsChBoxLayout");
    auto* line = panel.findChild<QFrame*>("line");
    // Entry 3 takes place 0 in the layout, the separator place 1, and the first track place 2.
    EXPECT_EQ(layout->itemAt(0)->widget(), boxes.at(3));
    EXPECT_EQ(layout->itemAt(1)->widget(), line);
    EXPECT_EQ(layout->itemAt(2)->widget(), boxes.at(0));
    // isHidden is asked because the panel is never shown here: isVisible would be false with or
    // without the separator.
    EXPECT_FALSE(line->isHidden());

    StreamsPanel onlyNoAudio(nullptr);
    onlyNoAudio.addItems({"No Audio"});
    EXPECT_EQ(Boxes(onlyNoAudio).size(), 1);
    EXPECT_TRUE(onlyNoAudio.findChild<QFrame*>("line")->isHidden());
}

TEST(StreamsPanel, TrackTitlesWithAmpersandsAreShownAndReportedAsTheyAre)
{
    StreamsPanel panel(nullptr);
    panel.addItems({"Rock & Roll", "No Audio"});
    panel.setCurrentIndexes({0});
    // A single ampersand in a check box's text marks a shortcut key, so a title needs escaping to
    // be drawn whole. The selection must still give back the title as it was added, with one
    // ampersand.
    EXPECT_EQ(panel.getSelectedItems(), QStringList{"Rock & Roll"});
}

// One run of the tick rule. The clicks are made in order, and an index given twice is ticked and
// then unticked.
struct TickCase {
    const char* name;
    int limit;
    QVector<int> clicks;
    QVector<int> ticked;
};

class TickRule : public ::testing::TestWithParam<TickCase> {
};

TEST_P(TickRule, FollowsTheClicks)
{
    const TickCase& c = GetParam();
    StreamsPanel panel(nullptr);
    panel.addItems(THREE_TRACKS);
    panel.setLimitOfStreams(c.limit);
    // An empty selection ticks "No Audio" alone, so the clicks start from {3}.
    panel.setCurrentIndexes({});
    for (int index : c.clicks)
        Boxes(panel).at(index)->click();
    EXPECT_EQ(Ticked(panel), c.ticked);
}

// In the last case the ticks go from {3} to {0} to {0, 1}, and the third click is undone because
// the limit is 2. Clicks {1, 1} go from {3} to {1} and back to {3}, so one box is still ticked.
// The names become part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(StreamsPanel, TickRule,
    ::testing::Values(TickCase{"StartsWithNoAudio", 8, {}, {3}},
        TickCase{"TrackUnticksNoAudio", 8, {0}, {0}},
        TickCase{"TwoTracks", 8, {0, 2}, {0, 2}},
        TickCase{"NoAudioUnticksEveryTrack", 8, {0, 1, 3}, {3}},
        TickCase{"TickedNoAudioStaysTicked", 8, {3}, {3}},
        TickCase{"UntickingTheOnlyTrackTicksNoAudio", 8, {1, 1}, {3}},
        TickCase{"TickOverTheLimitIsTakenBack", 2, {0, 1, 2}, {0, 1}}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

TEST(StreamsPanel, LimitNoteShowsAfterATickOverTheLimit)
{
    StreamsPanel panel(nullptr);
    panel.addItems({"English", "German", "French", "No Audio"});
    panel.setPresetName("MP4");
    panel.setLimitOfStreams(8);
    panel.setCurrentIndexes({0, 1});
    EXPECT_TRUE(Note(panel).isEmpty());

    panel.setLimitOfStreams(2);
    EXPECT_TRUE(Note(panel).isEmpty()) << "two ticks do not exceed a limit of 2";
    // The refused tick is what brings the note. It stays although the two remaining ticks fit the
    // limit again.
    Boxes(panel).at(2)->click();
    EXPECT_EQ(Ticked(panel), (QVector<int>{0, 1}));
    EXPECT_EQ(Note(panel), "Maximum audio track supported by MP4: 2");
}

TEST(StreamsPanel, LimitNoteCountsTheNoAudioEntry)
{
    StreamsPanel panel(nullptr);
    panel.addItems({"English", "No Audio"});
    panel.setPresetName("MP3");
    panel.setLimitOfStreams(1);
    // No click is needed here: with a limit of 1, the "No Audio" tick that an empty selection sets
    // already brings the note.
    panel.setCurrentIndexes({});
    EXPECT_EQ(Note(panel), "Maximum audio track supported by MP3: 1");
}

TEST(StreamsPanel, SetCurrentIndexesKeepsToTheLimit)
{
    StreamsPanel panel(nullptr);
    panel.addItems(THREE_TRACKS);
    panel.setLimitOfStreams(2);
    panel.setCurrentIndexes({0, 1, 2});
    EXPECT_EQ(Ticked(panel), (QVector<int>{0, 1}));
    panel.setCurrentIndexes({});
    EXPECT_EQ(Ticked(panel), (QVector<int>{3}));
    // Only 0 to 3 have a box. The skipped 7 and -1 must not use up the limit of 2 either, or index
    // 1 would be left out.
    panel.setCurrentIndexes({7, -1, 1});
    EXPECT_EQ(Ticked(panel), (QVector<int>{1})) << "indexes without a box are skipped";
}

TEST(StreamsPanel, EveryCloseButCancelAppliesAndEachEmitsHiding)
{
    StreamsPanel panel(nullptr);
    panel.addItems(THREE_TRACKS);
    panel.setCurrentIndexes({0, 2});
    QStringList order;
    QVector<int> applied;
    // The three handlers write into one list, so the test sees the order of the signals and not
    // just that they came.
    QObject::connect(&panel, &StreamsPanel::currentIndexesChanged, [&](const QVector<int>& v) {
        order << "indexes";
        applied = v;
    });
    QObject::connect(&panel, &StreamsPanel::canceled, [&] { order << "canceled"; });
    QObject::connect(&panel, &StreamsPanel::hiding, [&] { order << "hiding"; });

    panel.show();
    Button(panel, "applyButton")->click();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(order, (QStringList{"indexes", "hiding"}));
    EXPECT_EQ(applied, (QVector<int>{0, 2}));

    order.clear();
    panel.show();
    Boxes(panel).at(1)->click();
    Button(panel, "cancelButton")->click();
    EXPECT_EQ(order, (QStringList{"canceled", "hiding"}));
    EXPECT_EQ(Ticked(panel), (QVector<int>{0, 1, 2})) << "the panel keeps the marks; restoring is the receiver's work";

    // The tick made before the cancel is still there, so this close reports {0, 1, 2}. A receiver
    // that wants the old choice back after a cancel must set it itself.
    order.clear();
    panel.show();
    panel.close(); // a click outside or Escape
    EXPECT_EQ(order, (QStringList{"indexes", "hiding"}));
    EXPECT_EQ(applied, (QVector<int>{0, 1, 2}));
}

TEST(StreamsPanel, HideClearsTheLimitNote)
{
    StreamsPanel panel(nullptr);
    panel.addItems({"English", "No Audio"});
    panel.setLimitOfStreams(1);
    panel.setCurrentIndexes({});
    panel.show();
    ASSERT_FALSE(Note(panel).isEmpty());
    panel.hide();
    // Note paints the panel again, so this also shows that painting after the hide does not bring
    // the note back.
    EXPECT_TRUE(Note(panel).isEmpty());
}

TEST(StreamsPanel, TwoTracksAndNoAudioFitTheOpenPanelInTheTheme)
{
    // A clip with two audio tracks is the common case: its three entries must be readable in the
    // panel as it opens, without scrolling, while no limit note takes room below them.
    Brenic::Test::ScopedDarkTheme theme;
    // Without the theme the sizes would be those of another look and the result would say nothing.
    ASSERT_TRUE(theme.Loaded());
    StreamsPanel panel(nullptr);
    panel.addItems({"English AAC 69 kbps mono", "French AAC 69 kbps mono", "No Audio"});
    panel.setCurrentIndexes({0});
    panel.adjustSize(); // as the row's chooser opens it
    panel.show();
    QApplication::processEvents();
    ASSERT_TRUE(Note(panel).isEmpty());
    // Reading the note painted the panel, which can change the layout, so events run once more
    // before the boxes are measured.
    QApplication::processEvents();
    const QWidget* viewport = panel.findChild<QScrollArea*>("scrollArea")->viewport();
    for (QCheckBox* box : Boxes(panel)) {
        // The box's place is mapped into the viewport, since the boxes lie inside the scrolled
        // content. QRect::bottom is the last row inside, so a box 20 high at 0 ends at 19 and fits
        // a viewport 20 high.
        const QRect inViewport(box->mapTo(viewport, QPoint(0, 0)), box->size());
        EXPECT_TRUE(inViewport.top() >= 0 && inViewport.bottom() < viewport->height())
            << box->text().toStdString() << " lies at " << inViewport.top() << ".." << inViewport.bottom()
            << " in a viewport " << viewport->height() << " high";
    }
    panel.hide();
}

TEST(StreamsPanel, EveryBoxCanBeSeenInTheDarkTheme)
{
    // A box not ticked was dark grey on the dark popup, as the dialogs' plain ones were.
    Brenic::Test::ScopedDarkTheme theme;
    ASSERT_TRUE(theme.Loaded());
    StreamsPanel panel(nullptr);
    panel.addItems({"English", "French", "No Audio"});
    // One box is ticked and two are not, so both looks are measured.
    panel.setCurrentIndexes({0});
    panel.adjustSize();
    panel.show();
    QApplication::processEvents();
    for (QCheckBox* box : Boxes(panel)) {
        EXPECT_GT(Brenic::Test::IndicatorContrast(*box), 90)
            << box->text().toStdString() << (box->isChecked() ? " ticked" : " not ticked");
    }
    panel.hide();
}

struct TextCase {
    QStringList selected;
    QString display;
    QString full;
};

TEST(ComboBoxForMediaStreams, DisplayText)
{
    // With nothing selected the text is a fixed "No audio", while a selected "No Audio" entry is
    // shown as it is. The count prefix appears from two entries on and counts the empty title too,
    // although the list leaves it out: {"A", ""} gives "(2) A".
    const TextCase cases[] = {
        {{}, "No audio", "No audio"},
        {{"No Audio"}, "No Audio", "No Audio"},
        {{"A"}, "A", "A"},
        {{"A", "B"}, "(2) A, B", "A, B"},
        {{"A", ""}, "(2) A", "A"},
        {{"A", "B", "C"}, "(3) A, B, C", "A, B, C"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(ComboBoxForMediaStreams::DisplayText(c.selected), c.display) << c.selected.join('|').toStdString();
        EXPECT_EQ(ComboBoxForMediaStreams::FullText(c.selected), c.full) << c.selected.join('|').toStdString();
    }
}

TEST(ComboBoxForMediaStreams, ToolTipOnlyWhenThePaintedTextDiffers)
{
    ComboBoxForMediaStreams chooser(nullptr);
    chooser.setTooltipTemplate("Audio stream: %1");
    chooser.resize(300, 30);
    chooser.addItems({"A", "B", "No Audio"});

    chooser.setCurrentIndexes({0});
    // Painting decides the tool tip, so each choice is painted before it is read.
    chooser.grab();
    EXPECT_TRUE(chooser.toolTip().isEmpty());

    chooser.setCurrentIndexes({0, 1});
    chooser.grab();
    EXPECT_EQ(chooser.toolTip(), "Audio stream: A, B") << "the count prefix makes the painted text differ";

    ComboBoxForMediaStreams narrow(nullptr);
    narrow.setProperty("tooltipTemplate", "Audio stream: %1");
    // Too narrow for the long title, so the painted text is shortened and differs from the full
    // one even with a single track.
    narrow.resize(60, 30);
    const QString longLabel = "English 5.1 Dolby Digital 448 kbps commentary track";
    narrow.addItems({longLabel, "No Audio"});
    narrow.setCurrentIndexes({0});
    narrow.grab();
    EXPECT_EQ(narrow.toolTip(), "Audio stream: " + longLabel);
}

TEST(ComboBoxForMediaStreams, PassesThePanelSignalsOn)
{
    ComboBoxForMediaStreams chooser(nullptr);
    chooser.addItems(THREE_TRACKS);
    chooser.setCurrentIndexes({1});
    QSignalSpy indexes(&chooser, &ComboBoxForMediaStreams::currentIndexesChanged);
    QSignalSpy canceled(&chooser, &ComboBoxForMediaStreams::audioStreamsChangeCanceled);

    chooser.showPopupPanel();
    ASSERT_TRUE(chooser.GetPanel()->isVisible());
    // Applying reports the choice even though no box was clicked since the opening.
    Button(*chooser.GetPanel(), "applyButton")->click();
    ASSERT_EQ(indexes.count(), 1);
    EXPECT_EQ(indexes.at(0).at(0).value<QVector<int>>(), QVector<int>{1});

    chooser.showPopupPanel();
    Button(*chooser.GetPanel(), "cancelButton")->click();
    EXPECT_EQ(canceled.count(), 1);
    // Still 1: a cancel must not report indexes as well.
    EXPECT_EQ(indexes.count(), 1);
}

TEST(StreamsPanel, TicksForAFreshPanelFollowTheTickRule)
{
    struct Case {
        int limit;
        QList<QVariant> indexes;
    };
    const Case cases[] = {
        {8, {}}, {8, {0}}, {8, {2, 0}}, {8, {0, 3}}, {8, {3, 1}}, {2, {0, 1, 2}}, {1, {2, 1}},
        {8, {7, -1, 1}}, {8, {1, 1}}, {8, {9}},
    };
    // TicksFor works out the ticks without a panel, so it must agree with what a real panel does.
    // The cases cover order, tracks mixed with "No Audio", the limit, duplicates and indexes
    // without a box.
    for (const Case& c : cases) {
        StreamsPanel panel(nullptr);
        panel.addItems(THREE_TRACKS);
        panel.setLimitOfStreams(c.limit);
        panel.setCurrentIndexes(c.indexes);
        QStringList shown;
        for (const QVariant& v : c.indexes)
            shown << v.toString();
        EXPECT_EQ(StreamsPanel::TicksFor(THREE_TRACKS.size(), c.limit, c.indexes), Ticked(panel))
            << "limit " << c.limit << ", indexes " << shown.join(',').toStdString();
    }
}

TEST(ComboBoxForMediaStreams, ThePanelIsBuiltWhenFirstOpenedAndShowsTheStoredChoice)
{
    ComboBoxForMediaStreams chooser(nullptr);
    chooser.setTooltipTemplate("Audio stream: %1");
    chooser.resize(300, 30);
    chooser.SetStreams(THREE_TRACKS, "MP4", 2, {0, 2});
    chooser.grab();
    // HasPanel only asks. GetPanel would not do here, as it hands out a panel before any opening,
    // which the next test uses.
    EXPECT_FALSE(chooser.HasPanel()) << "filling and painting build no panel";
    EXPECT_EQ(chooser.toolTip(), "Audio stream: English, French");

    chooser.showPopupPanel();
    ASSERT_TRUE(chooser.HasPanel());
    StreamsPanel* const panel = chooser.GetPanel();
    EXPECT_EQ(Ticked(*panel), (QVector<int>{0, 2}));
    Boxes(*panel).at(1)->click();
    EXPECT_EQ(Ticked(*panel), (QVector<int>{0, 2})) << "the limit came along";
    EXPECT_EQ(Note(*panel), "Maximum audio track supported by MP4: 2") << "and the preset name";
    panel->hide();
}

TEST(ComboBoxForMediaStreams, RefillsKeepTheOnePanel)
{
    ComboBoxForMediaStreams chooser(nullptr);
    chooser.SetStreams(THREE_TRACKS, "MP4", 8, {0});
    // A QPointer turns null when its object is deleted, so it can tell a kept panel from a
    // replaced one.
    QPointer<StreamsPanel> panel = chooser.GetPanel();
    const QList<QCheckBox*> boxes = Boxes(*panel);

    chooser.SetStreams(THREE_TRACKS, "MP4", 8, {0});
    // Compares pointers: the same box objects must still be there, not new ones with equal texts.
    EXPECT_EQ(Boxes(*panel), boxes) << "a refresh that changes nothing touches nothing";

    chooser.showPopupPanel();
    // Clearing while the panel is open must empty it at once and leave it open.
    chooser.clear();
    EXPECT_EQ(chooser.GetPanel(), panel.data());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(Boxes(*panel).isEmpty());
    panel->hide();

    chooser.SetStreams({"English", "No Audio"}, "MP4", 8, {0});
    // Carries out pending deleteLater calls, which no event loop does here. Without it a panel
    // marked for deletion would still look alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(panel.isNull()) << "a hidden panel is refilled, not replaced";
    EXPECT_EQ(chooser.GetPanel(), panel.data());
    EXPECT_EQ(Boxes(*panel).size(), 2);
    EXPECT_EQ(Ticked(*panel), QVector<int>{0});
}

TEST(ComboBoxForMediaStreams, RefreshFromItsOwnSignalKeepsThePanelUnderItsHide)
{
    ComboBoxForMediaStreams chooser(nullptr);
    chooser.addItems(THREE_TRACKS);
    chooser.setCurrentIndexes({0});
    QPointer<StreamsPanel> first = chooser.GetPanel();
    bool firstAliveDuringRefresh = false;
    QObject::connect(&chooser, &ComboBoxForMediaStreams::currentIndexesChanged, [&](const QVector<int>& v) {
        // A row refreshing its chooser synchronously, as it would after writing the selection.
        chooser.clear();
        chooser.addItems(THREE_TRACKS);
        // v.at(0) needs a selection that is not empty, which the {0} set above ensures.
        chooser.setCurrentIndexes({v.at(0)});
        firstAliveDuringRefresh = !first.isNull();
    });

    chooser.showPopupPanel();
    // The hide emits the signal while it is still running, so the handler refills the panel from
    // inside the panel's own hide. Deleting the panel there would leave that call to return into a
    // dead object.
    first->hide();
    EXPECT_TRUE(firstAliveDuringRefresh);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(chooser.GetPanel(), first.data());
    EXPECT_EQ(Ticked(*first), QVector<int>{0});
}

TEST(ComboBoxForMediaStreams, PressOpensThePanelUnderItsRightEdge)
{
    QWidget window;
    window.move(100, 100);
    window.resize(600, 300);
    ComboBoxForMediaStreams chooser(&window);
    chooser.setGeometry(300, 50, 200, 30);
    chooser.addItems(THREE_TRACKS);
    window.show();

    QTest::mouseClick(&chooser, Qt::LeftButton);
    StreamsPanel* const panel = chooser.GetPanel();
    ASSERT_TRUE(panel->isVisible());
    // The last pixel inside the chooser, hence the minus 1. At (300, 50) with size 200 by 30 it is
    // (499, 79) in the window, and QRect::right counts the same way.
    const QPoint chooserBottomRight = chooser.mapToGlobal(QPoint(chooser.width() - 1, chooser.height() - 1));
    EXPECT_EQ(panel->geometry().right(), chooserBottomRight.x());
    EXPECT_EQ(panel->geometry().top(), chooserBottomRight.y()) << "the panel's top row covers the chooser's bottom row";
    // The panel has no parent widget, so the chooser's window does not clip it and its geometry is
    // in screen coordinates, as compared above.
    EXPECT_EQ(panel->parentWidget(), nullptr);
    EXPECT_TRUE(panel->windowFlags() & Qt::Popup);
    panel->hide();
}

int main(int argc, char** argv)
{
    // Has to exist before a test builds a widget, and it outlives them all.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
