// The cut markers of the control panel over the real effect controller (with its trim controller),
// item model and player engine on a generated 10-second clip, joined as the effect mediator joins
// them: adding markers, cutting the fragment the play head lies in, undo
// and redo, the source interval of a cut after earlier cuts, dragging a marker with the mouse, and
// the output view playing on past the cut part.
#include "Effect/EffectController.h"
#include "Player/ConverterTimeline.h"
#include "Player/PlayerControlPanel.h"
#include "Player/PlayerController.h"
#include "Player/TrimControlPanel.h"
#include "Player/TrimController.h"

#include "support/ClipSuite.h"
#include "support/PreviewFixture.h"
#include "support/TestCatalogue.h"
#include "support/WaitUntil.h"

#include "engine/TranscoderModel.h"
#include "player/AudioOutputDevice.h"
#include "widgets/TimeEdit.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Brenic;
using Action = PlayerControlPanel::Action;

namespace {

const Player::avTime kSecond = 1000000;

// Black, with a white picture from 6.0 s to 6.5 s: after the fragment 2 s to 5 s is cut out, the
// white part shows at 3.0 s to 3.5 s of the output.
const char* const kVideo = "color=c=black:s=160x120:r=25:d=10,drawbox=c=white:t=fill:enable='between(t,6.0,6.5)'";

class CutMarkersTest : public Test::ClipSuite<CutMarkersTest> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        return TestClips::Ffmpeg(std::string("-f lavfi -i \"") + kVideo + "\" -f lavfi -i \"sine=f=440:d=10\" " +
                                 "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -shortest " +
                                 dir.Quoted("clip.mkv"));
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        if (NotSetUp())
            return;
        model = std::make_unique<TranscoderModel>(1);
        uid = Brenic::Test::AddAnalysedClip(*model, P("clip.mkv"), ioPath(s_dir->Path().string()));
        effects = std::make_unique<EffectController>(model.get());
        trim = effects->GetTrimController();

        stack = Brenic::Test::PreviewStack();
        panel = std::make_unique<PlayerControlPanel>();
        panel->resize(1000, 60);
        panel->SetTrimController(trim);
        panel->ShowCutMarkers();
        player = std::make_unique<PlayerController>(*effects, nullptr, Player::AudioOutputDevice::Create(true));
        Brenic::Test::StartPlayer(*player, *stack, *panel);
        // The panel's cut reaches the trim controller through the effect controller, whose list
        // changes redraw the panel and rebuild the preview.
        QObject::connect(panel.get(), &PlayerControlPanel::TranscodingRangeChanged, effects.get(),
                         [this](Player::avTime start, Player::avTime end) { sent.emplace_back(start, end); });
        QObject::connect(panel.get(), &PlayerControlPanel::TranscodingRangeChanged, effects.get(),
                         &EffectController::ChangeTranscodingRange);
        QObject::connect(effects.get(), &EffectController::TranscodingRangeChanged, panel.get(),
                         &PlayerControlPanel::ChangeTranscodingRange);
        QObject::connect(effects.get(), &EffectController::NeedRebuildNet, player.get(), &PlayerController::OnNeedRebuildNet);
        QObject::connect(effects.get(), &EffectController::CutControllerErased, panel.get(), &PlayerControlPanel::OnReset);
        QObject::connect(effects.get(), &EffectController::ActiveItemChanged, panel.get(), &PlayerControlPanel::OnNewItem);

        effects->ChangeSelectedItems({uid});
        effects->ChangePlayingItem(uid);
        player->SetFileForPlayback(uid);
        Settle();
    }
    void TearDown() override
    {
        player.reset();
        panel.reset();
        stack.reset();
        trim.reset();
        effects.reset();
        model.reset();
    }

    void Settle()
    {
        player->Engine().WaitIdle();
        QCoreApplication::processEvents();
        player->Engine().WaitIdle();
        QCoreApplication::processEvents();
    }
    ConverterTimeline* Timeline() const { return panel->GetProgress(); }
    QToolButton* Button(const char* name) const
    {
        return panel->GetTrimControlPanel()->findChild<QToolButton*>(name);
    }
    // The play head moved by the user: a press, a move and a release of the timeline.
    void MovePlayHead(Player::avTime position)
    {
        emit Timeline()->sliderPressed();
        Timeline()->setValue(position);
        emit Timeline()->sliderReleased();
        Settle();
    }
    void AddMarkerAt(Player::avTime position)
    {
        MovePlayHead(position);
        panel->OnAddMarker();
    }
    void Cut()
    {
        panel->OnRemoveInterval();
        QCoreApplication::processEvents();  // the zero-delay timer
        Settle();
    }
    std::vector<Player::avTime> Positions(const std::vector<Gui::AdvancedSliderThumb*>& thumbs) const
    {
        std::vector<Player::avTime> out;
        for (const auto* t : thumbs)
            out.push_back(panel->ToPosition(t->Value()));
        return out;
    }
    std::vector<QString> Names(const std::vector<Gui::AdvancedSliderThumb*>& thumbs) const
    {
        std::vector<QString> out;
        for (const auto* t : thumbs)
            out.push_back(t->Name());
        return out;
    }
    std::vector<std::pair<Player::avTime, Player::avTime>> CutParts() const { return trim->GetCutSettings().CutParts(); }
    // Whether the preview shows the white part after a seek of the view to the position.
    bool WhiteAt(Player::avTime position)
    {
        player->OnPositionChanged(position);
        Settle();
        const QImage picture = player->Surface()->CurrentImage();
        if (picture.isNull())
            return false;
        return qGray(picture.pixel(picture.width() / 2, picture.height() / 2)) > 200;
    }

    std::unique_ptr<TranscoderModel> model;
    std::string uid;
    std::unique_ptr<EffectController> effects;
    std::shared_ptr<TrimController> trim;
    std::unique_ptr<QStackedWidget> stack;
    std::unique_ptr<PlayerControlPanel> panel;
    std::unique_ptr<PlayerController> player;
    std::vector<std::pair<Player::avTime, Player::avTime>> sent;
};

} // namespace

TEST_F(CutMarkersTest, MarkersCutUndoAndRedoOnTheTimelineAndTheOutputViewSkipsTheCut)
{
    if (NotSetUp())
        return;
    ASSERT_NEAR(double(panel->ToPosition(Timeline()->maximum())), 10.0 * kSecond, 50000);
    EXPECT_FALSE(WhiteAt(3200000)) << "before the cut the output at 3.2 s is the source's black";

    AddMarkerAt(2 * kSecond);
    EXPECT_FALSE(Button("addMarkerButton")->isEnabled()) << "just added";
    AddMarkerAt(5 * kSecond);
    EXPECT_EQ(Names(panel->CutMarkers()), (std::vector<QString>{"CutMarker_2000000", "CutMarker_5000000"}));
    ASSERT_EQ(panel->UndoStack().size(), 2u);
    EXPECT_EQ(panel->UndoStack()[0].kind, Action::Add);
    EXPECT_EQ(panel->UndoStack()[0].first, 2 * kSecond);
    EXPECT_EQ(panel->UndoStack()[0].second, Player::AV_TIME_NONE);
    EXPECT_TRUE(Button("undoButton")->isEnabled());
    EXPECT_FALSE(Button("redoButton")->isEnabled());
    EXPECT_FALSE(Button("cutIntervalButton")->isEnabled()) << "the play head sits on a marker";

    MovePlayHead(3500000);
    ASSERT_TRUE(Button("cutIntervalButton")->isEnabled()) << "the play head lies between the markers";
    Cut();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(2 * kSecond, 5 * kSecond));
    EXPECT_EQ(CutParts(), (std::vector<std::pair<Player::avTime, Player::avTime>>{{2 * kSecond, 5 * kSecond}}));
    EXPECT_TRUE(panel->CutMarkers().empty());
    EXPECT_EQ(Names(panel->TrimmedPoints()), (std::vector<QString>{"TrimPoint_2000000"}));
    EXPECT_EQ(Positions(panel->TrimmedPoints()), (std::vector<Player::avTime>{2 * kSecond}));
    ASSERT_EQ(panel->UndoStack().back().kind, Action::Cut);
    EXPECT_EQ(panel->UndoStack().back().firstName, "CutMarker_2000000");
    EXPECT_EQ(panel->UndoStack().back().secondName, "CutMarker_5000000");
    // The preview stands at the splice.
    EXPECT_NEAR(double(panel->GetSavedPlaybackTime()), 2.0 * kSecond, 40000);
    // The output view lost three seconds and plays the source's 6 s at 3 s.
    EXPECT_NEAR(double(player->GetPanelDuration()), 7.0 * kSecond, 50000);
    EXPECT_NEAR(double(panel->ToPosition(Timeline()->maximum())), 7.0 * kSecond, 50000);
    EXPECT_TRUE(WhiteAt(3200000));
    EXPECT_FALSE(WhiteAt(2 * kSecond));

    panel->OnUndo();
    Settle();
    EXPECT_TRUE(trim->IsDefault());
    EXPECT_EQ(Names(panel->CutMarkers()), (std::vector<QString>{"CutMarker_2000000", "CutMarker_5000000"}));
    EXPECT_EQ(Positions(panel->CutMarkers()), (std::vector<Player::avTime>{2 * kSecond, 5 * kSecond}));
    EXPECT_TRUE(panel->TrimmedPoints().empty());
    EXPECT_TRUE(Button("redoButton")->isEnabled());
    EXPECT_NEAR(double(player->GetPanelDuration()), 10.0 * kSecond, 50000);
    EXPECT_FALSE(WhiteAt(3200000));

    panel->OnRedo();
    Settle();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], std::make_pair(2 * kSecond, 5 * kSecond));
    EXPECT_EQ(CutParts(), (std::vector<std::pair<Player::avTime, Player::avTime>>{{2 * kSecond, 5 * kSecond}}));
    EXPECT_TRUE(panel->CutMarkers().empty());
    EXPECT_FALSE(Button("redoButton")->isEnabled());
    EXPECT_EQ(panel->UndoStack().size(), 3u);
    EXPECT_TRUE(WhiteAt(3200000));

    // A new action empties the redo stack.
    panel->OnUndo();
    Settle();
    ASSERT_FALSE(panel->RedoStack().empty());
    AddMarkerAt(8 * kSecond);
    EXPECT_TRUE(panel->RedoStack().empty());
    EXPECT_FALSE(Button("redoButton")->isEnabled());
}

TEST_F(CutMarkersTest, ACutAfterEarlierCutsIsSentInSourceTime)
{
    if (NotSetUp())
        return;
    // From the start to the first marker: no start marker, a trimmed point at 0 named after the end.
    AddMarkerAt(1 * kSecond);
    MovePlayHead(500000);
    Cut();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(Player::avTime(0), 1 * kSecond));
    EXPECT_EQ(panel->UndoStack().back().firstName, "");
    EXPECT_EQ(panel->UndoStack().back().secondName, "CutMarker_1000000");
    EXPECT_EQ(Names(panel->TrimmedPoints()), (std::vector<QString>{"TrimPoint_1000000"}));
    // Undo puts back only the end marker.
    panel->OnUndo();
    Settle();
    EXPECT_EQ(Names(panel->CutMarkers()), (std::vector<QString>{"CutMarker_1000000"}));
    panel->OnRedo();
    Settle();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], std::make_pair(Player::avTime(0), 1 * kSecond));

    // Output 2 s to 3 s lies after the first cut (1 s long): source 3 s to 4 s.
    AddMarkerAt(2 * kSecond);
    AddMarkerAt(3 * kSecond);
    MovePlayHead(2500000);
    Cut();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], std::make_pair(3 * kSecond, 4 * kSecond));
    EXPECT_EQ(Positions(panel->TrimmedPoints()), (std::vector<Player::avTime>{0, 2 * kSecond}));

    // Output 1 s to 4 s holds the trimmed point at 2 s: its cut (1 s) lengthens the source end,
    // and the point goes.
    AddMarkerAt(1 * kSecond);
    AddMarkerAt(4 * kSecond);
    MovePlayHead(1500000);
    Cut();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3], std::make_pair(2 * kSecond, 6 * kSecond));
    EXPECT_EQ(Positions(panel->TrimmedPoints()), (std::vector<Player::avTime>{0, 1 * kSecond}));
    EXPECT_EQ(CutParts(), (std::vector<std::pair<Player::avTime, Player::avTime>>{{0, 1 * kSecond}, {2 * kSecond, 6 * kSecond}}));
    EXPECT_NEAR(double(player->GetPanelDuration()), 5.0 * kSecond, 50000);
    // The kept parts are drawn on the output timeline (microseconds as timeline steps).
    const QVector<Gui::AdvancedSlider::Range> ranges = Timeline()->ranges();
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[0].end, panel->ToTimelineValue(1 * kSecond));
    EXPECT_EQ(ranges[1].start, panel->ToTimelineValue(1 * kSecond));
    EXPECT_EQ(ranges[1].end, Timeline()->maximum());

    // Another item, then this one again: the trimmed points come back from the stored list at
    // their output places.
    trim->SetActiveItem("");
    trim->SetActiveItem(uid);
    EXPECT_EQ(Positions(panel->TrimmedPoints()), (std::vector<Player::avTime>{0, 1 * kSecond}));
}

TEST_F(CutMarkersTest, AddMarkerKeepsClearOfMarkersAndTheEnds)
{
    if (NotSetUp())
        return;
    const Player::avTime end = panel->ToPosition(Timeline()->maximum());
    AddMarkerAt(1 * kSecond);
    const struct {
        Player::avTime head;
        bool enabled;
    } cases[] = {
        {1 * kSecond + 30000, false},  // 30 ms from a marker
        {1 * kSecond - 30000, false},
        {1 * kSecond + 42000, true},   // exactly 42 ms from it is enough
        {1 * kSecond - 42000, true},
        {42000, false},                // exactly 42 ms from the start is not
        {43000, true},
        {end - 42000, false},
        {end - 43000, true},
    };
    for (const auto& c : cases) {
        Timeline()->setValue(c.head);
        EXPECT_EQ(Button("addMarkerButton")->isEnabled(), c.enabled) << c.head;
    }
}

TEST_F(CutMarkersTest, AMarkerDraggedWithTheMouseIsOneMoveThatUndoAndRedoRepeat)
{
    if (NotSetUp())
        return;
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    AddMarkerAt(2 * kSecond);
    AddMarkerAt(4 * kSecond);
    MovePlayHead(7 * kSecond);
    ConverterTimeline* timeline = Timeline();
    const int y = timeline->height() / 2;
    const QPoint from(timeline->ValueToX(panel->ToTimelineValue(2 * kSecond)), y);
    const QPoint to(timeline->ValueToX(panel->ToTimelineValue(3 * kSecond)), y);
    // Over a marker the mouse shows the horizontal-resize cursor.
    QMouseEvent hover(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(timeline, &hover);
    EXPECT_EQ(timeline->cursor().shape(), Qt::SizeHorCursor);
    QMouseEvent away(QEvent::MouseMove, QPoint(from.x() + 60, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(timeline, &away);
    EXPECT_EQ(timeline->cursor().shape(), Qt::ArrowCursor);
    QTest::mousePress(timeline, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(timeline, &move);
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, to);
    Settle();
    const Player::avTime moved = panel->ToPosition(timeline->XToValue(to.x()));
    ASSERT_EQ(panel->UndoStack().size(), 3u);
    const Action& action = panel->UndoStack().back();
    EXPECT_EQ(action.kind, Action::Move);
    EXPECT_EQ(action.first, 2 * kSecond);
    EXPECT_EQ(action.second, moved);
    EXPECT_NEAR(double(moved), 3.0 * kSecond, 20000);
    EXPECT_EQ(Positions(panel->CutMarkers()), (std::vector<Player::avTime>{moved, 4 * kSecond}));
    // The preview followed the marker (to the picture at or before it).
    EXPECT_NEAR(double(panel->GetSavedPlaybackTime()), double(moved), 40000);

    // A marker cannot be dragged closer than 42 ms to its neighbour.
    QTest::mousePress(timeline, Qt::LeftButton, {}, to);
    QMouseEvent far(QEvent::MouseMove, QPoint(timeline->width() - 1, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(timeline, &far);
    EXPECT_EQ(panel->ToPosition(panel->CutMarkers()[0]->Value()), 4 * kSecond - 42000);
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, QPoint(timeline->width() - 1, y));
    panel->OnUndo();
    EXPECT_EQ(Positions(panel->CutMarkers()), (std::vector<Player::avTime>{moved, 4 * kSecond}));

    panel->OnUndo();
    EXPECT_EQ(Positions(panel->CutMarkers()), (std::vector<Player::avTime>{2 * kSecond, 4 * kSecond}));
    panel->OnRedo();
    EXPECT_EQ(Positions(panel->CutMarkers()), (std::vector<Player::avTime>{moved, 4 * kSecond}));
    // A press on a marker that does not move it records nothing.
    const size_t steps = panel->UndoStack().size();
    const QPoint at(timeline->ValueToX(panel->CutMarkers()[1]->Value()), y);
    QTest::mouseClick(timeline, Qt::LeftButton, {}, at);
    EXPECT_EQ(panel->UndoStack().size(), steps);
}

TEST_F(CutMarkersTest, ATypedTimeMovesTheCheckedMarkerAndResetAndCloseClearWhatTheyShould)
{
    if (NotSetUp())
        return;
    AddMarkerAt(2 * kSecond);
    AddMarkerAt(6 * kSecond);
    // The time edit over a checked marker moves it.
    Gui::AdvancedSliderThumb* first = panel->CutMarkers()[0];
    first->SetChecked(true);
    EXPECT_FALSE(panel->GetCutMarkerTimeEdit()->isHidden()) << "the edit shows over the checked marker";
    EXPECT_EQ(panel->GetCutMarkerTimeEdit()->time(), QTime(0, 0, 2));
    panel->GetCutMarkerTimeEdit()->setTime(QTime(0, 0, 3, 500));
    EXPECT_EQ(Positions(panel->CutMarkers()), (std::vector<Player::avTime>{3500000, 6 * kSecond}));
    first->SetChecked(false);
    EXPECT_TRUE(panel->GetCutMarkerTimeEdit()->isHidden());

    MovePlayHead(4 * kSecond);
    Cut();
    ASSERT_FALSE(panel->TrimmedPoints().empty());
    AddMarkerAt(1 * kSecond);
    // The player window closes: markers and history go, the trimmed point stays.
    panel->OnClosePlayer();
    EXPECT_TRUE(panel->CutMarkers().empty());
    EXPECT_TRUE(panel->UndoStack().empty());
    EXPECT_FALSE(Button("undoButton")->isEnabled());
    EXPECT_EQ(panel->TrimmedPoints().size(), 1u);
    // The trim effect is reset: the cut list goes, and with it every point.
    AddMarkerAt(1 * kSecond);
    trim->Reset();
    Settle();
    EXPECT_EQ(Timeline()->value(), 0) << "the play head and the preview go to the start";
    EXPECT_TRUE(panel->CutMarkers().empty());
    EXPECT_TRUE(panel->TrimmedPoints().empty());
    EXPECT_TRUE(panel->UndoStack().empty());
    EXPECT_FALSE(Button("cutIntervalButton")->isEnabled());
    EXPECT_NEAR(double(player->GetPanelDuration()), 10.0 * kSecond, 50000);
}
