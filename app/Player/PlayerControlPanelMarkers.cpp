// The cut markers of the player's control panel: adding, moving and cutting on the timeline, the
// history of those steps, and the timeline's ranges. Positions are microseconds on the output
// timeline (the converted result, from which performed cuts are missing); the cut list of the trim
// controller is in source time.
#include "Player/PlayerControlPanel.h"

#include "Player/ConverterTimeline.h"
#include "Player/PlayerControlPanelForm.h"
#include "Player/TrimControlPanel.h"
#include "Player/TrimController.h"
#include "widgets/TimeEdit.h"

#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace Brenic {

namespace {

using Thumb = Gui::AdvancedSliderThumb;
using Lock = std::lock_guard<std::recursive_mutex>;

// The timeline looks thumbs up by name, so the two prefixes keep a marker and a trim point at the
// same position apart: 2000000 gives CutMarker_2000000 and TrimPoint_2000000.
const QString kCutMarkerPrefix = "CutMarker_";
const QString kTrimPointPrefix = "TrimPoint_";

// QTime wraps around at midnight, so the value is held within one day first: a negative time
// becomes 0 and anything longer becomes 86399999 ms, that is 23:59:59.999. That range also fits
// the cast to int.
QTime TimeOfMilliseconds(long long ms)
{
    ms = std::clamp<long long>(ms, 0, 24LL * 3600 * 1000 - 1);
    return QTime(0, 0, 0, 0).addMSecs(int(ms));
}

} // namespace

int PlayerControlPanel::ToTimelineValue(Player::avTime position) const
{
    return m_ui->Progress->ToValue(position);
}

Player::avTime PlayerControlPanel::ToPosition(int value) const
{
    return m_ui->Progress->ToTime(value);
}

// A thumb's position is derived from its timeline value and stored nowhere else. Positions that
// are compared for equality later should therefore come from this same conversion.
Player::avTime PlayerControlPanel::PositionOf(const Thumb* thumb) const
{
    return ToPosition(thumb->Value());
}

// 42 ms in timeline units, whatever the timeline's step.
int PlayerControlPanel::MarkerSpacing() const
{
    // At least one unit, so that neighbouring markers cannot share a value on a timeline whose
    // step is coarser than the clearance.
    return std::max(1, ToTimelineValue(kMarkerClearance));
}

// Returns a copy taken under the lock. Loops that remove markers run over this copy, because
// RemoveCutMarker erases from the member and would invalidate their iterators.
std::vector<Thumb*> PlayerControlPanel::CutMarkers() const
{
    Lock lock(m_markerMutex);
    return m_cutMarkers;
}

std::vector<Thumb*> PlayerControlPanel::TrimmedPoints() const
{
    Lock lock(m_markerMutex);
    return m_trimmedPoints;
}

Thumb* PlayerControlPanel::CheckedMarker() const
{
    // The mutex is recursive because these methods call each other while they already hold it.
    Lock lock(m_markerMutex);
    for (Thumb* marker : m_cutMarkers)
        if (marker->IsChecked())
            return marker;
    return nullptr;
}

// Matches exact positions, with no tolerance, and returns null if there is none. It takes no lock
// itself; its callers here already hold it.
Thumb* PlayerControlPanel::MarkerAt(Player::avTime position) const
{
    for (Thumb* marker : m_cutMarkers)
        if (PositionOf(marker) == position)
            return marker;
    return nullptr;
}

Thumb* PlayerControlPanel::TrimmedPointAt(Player::avTime position) const
{
    for (Thumb* point : m_trimmedPoints)
        if (PositionOf(point) == position)
            return point;
    return nullptr;
}

// Moves a thumb without its signals, so the valueChanged handler connected in AddCutMarker does
// not check the marker or seek the preview. Limits are widened just enough to admit the value:
// with limits 100 to 200, a move to 250 makes them 100 to 250.
void PlayerControlPanel::PlaceThumb(Thumb* thumb, int value)
{
    QSignalBlocker block(thumb);
    // Limits are recomputed after the markers moved; until then they must not hold a thumb back.
    if (thumb->IsLimited() && (value < thumb->Minimum() || value > thumb->Maximum()))
        thumb->SetLimits(std::min(value, thumb->Minimum()), std::max(value, thumb->Maximum()));
    thumb->SetValue(value);
}

// UpdateMarkersMinMax takes the neighbours by index and UpdateRangeBetweenMarkers reads the bounds
// in list order, so the list has to be in timeline order before either runs.
void PlayerControlPanel::SortMarkers()
{
    std::stable_sort(m_cutMarkers.begin(), m_cutMarkers.end(),
                     [](const Thumb* a, const Thumb* b) { return a->Value() < b->Value(); });
}

// With an empty name the marker is named after its position. Undoing a cut passes the old name
// instead, so that an earlier Add step in the history can still find its marker by name.
Thumb* PlayerControlPanel::AddCutMarker(Player::avTime position, QString name)
{
    Lock lock(m_markerMutex);
    if (name.isEmpty())
        name = kCutMarkerPrefix + QString::number(position);
    ConverterTimeline* timeline = m_ui->Progress;
    Thumb* marker = timeline->addThumb(name);
    marker->SetCheckable(true);
    marker->SetStyleTag("cutMarker");
    marker->SetCursor(Qt::SizeHorCursor);
    PlaceThumb(marker, ToTimelineValue(position));
    marker->SetVisible(true);
    // A thumb that is already listed is neither listed nor connected a second time; a double
    // connection would run each handler twice per signal.
    if (std::find(m_cutMarkers.begin(), m_cutMarkers.end(), marker) == m_cutMarkers.end()) {
        m_cutMarkers.push_back(marker);
        // The position before the drag is kept for EndUserUpdates, which compares it with the
        // final one to decide whether a Move step is recorded.
        connect(marker, &Thumb::dragStarted, this, [this, marker] { m_dragStart = PositionOf(marker); });
        connect(marker, &Thumb::toggled, this, [this, marker](bool checked) { OnMarkerToggle(marker, checked); });
        connect(marker, &Thumb::stepped, this, &PlayerControlPanel::ProgressSteped);
        // Moving a marker also selects it, unless its new value is 0. Selection comes first, since
        // UpdateMarkers makes the timeline follow whichever marker is checked.
        connect(marker, &Thumb::valueChanged, this, [this, marker](int value) {
            OnMarkerToggle(marker, value != 0);
            UpdateMarkers();
        });
    }
    SortMarkers();
    return marker;
}

// The marker leaves the list and loses its connections to the panel before the timeline drops it,
// so no handler here runs for it during the removal. A marker that is not in the list is ignored.
void PlayerControlPanel::RemoveCutMarker(Thumb* marker)
{
    Lock lock(m_markerMutex);
    auto it = std::find(m_cutMarkers.begin(), m_cutMarkers.end(), marker);
    if (it == m_cutMarkers.end())
        return;
    m_cutMarkers.erase(it);
    marker->disconnect(this);
    m_ui->Progress->removeThumb(marker->Name());
}

// Marks the splice left by a cut and moves the play head there; if a point already stands at the
// position, neither happens. For position 0 the name comes from m_cutEnd, so callers set that
// field first.
void PlayerControlPanel::AddTrimmedPoint(Player::avTime position)
{
    Lock lock(m_markerMutex);
    if (TrimmedPointAt(position))
        return;
    m_playThumb->SetValue(ToTimelineValue(position));
    // A cut at the very start is named after its end: two cuts there would share the name 0.
    const Player::avTime named = position == 0 ? m_cutEnd : position;
    // For example, a cut from 0 to 5000000 gives TrimPoint_5000000. A later point at 5000000 finds
    // that name taken and becomes TrimPoint_5000000_2.
    QString name = kTrimPointPrefix + QString::number(named);
    // The point at 0 bears its cut's end, which a later point may sit at: names stay unique.
    for (int n = 2; m_ui->Progress->thumb(name); ++n)
        name = kTrimPointPrefix + QString::number(named) + "_" + QString::number(n);
    Thumb* point = m_ui->Progress->addThumb(name);
    point->SetStyleTag("trimPoint");
    PlaceThumb(point, ToTimelineValue(position));
    if (std::find(m_trimmedPoints.begin(), m_trimmedPoints.end(), point) == m_trimmedPoints.end())
        m_trimmedPoints.push_back(point);
    // A trim point is a mark to look at: it cannot be dragged, and mouse presses pass through it.
    point->SetEnabled(false);
    point->SetVisible(true);
    point->SetMouseTransparent(true);
}

// Unlike a cut marker, a trim point has no connections to the panel, so there is nothing to
// disconnect. A point that is not in the list is ignored.
void PlayerControlPanel::RemoveTrimmedPoint(Thumb* point)
{
    Lock lock(m_markerMutex);
    auto it = std::find(m_trimmedPoints.begin(), m_trimmedPoints.end(), point);
    if (it == m_trimmedPoints.end())
        return;
    m_trimmedPoints.erase(it);
    m_ui->Progress->removeThumb(point->Name());
}

// Visibility is more than looks: UpdateRangeBetweenMarkers splits the timeline at visible markers
// only.
void PlayerControlPanel::ShowMarkersAndPoints(bool visible)
{
    Lock lock(m_markerMutex);
    for (Thumb* thumb : m_cutMarkers)
        thumb->SetVisible(visible);
    for (Thumb* thumb : m_trimmedPoints)
        thumb->SetVisible(visible);
}

// Decides whether a marker may be added at the play head. The head must be more than 42 ms from
// both ends and at least 42 ms from each marker. On a timeline from 0 to 10000000, it must lie
// between 42001 and 9957999, and a marker at 2000000 rules out 1958001 to 2041999.
void PlayerControlPanel::OnPlayThumbValueChanged(int value)
{
    Lock lock(m_markerMutex);
    const Player::avTime head = ToPosition(value);
    const Player::avTime start = ToPosition(m_ui->Progress->minimum());
    const Player::avTime end = ToPosition(m_ui->Progress->maximum());
    bool enabled = head > start + kMarkerClearance && head < end - kMarkerClearance;
    for (const Thumb* marker : m_cutMarkers) {
        const Player::avTime m = PositionOf(marker);
        if (head - kMarkerClearance < m && m < head + kMarkerClearance)
            enabled = false;
    }
    m_ui->trimControlPanel->SetAddMarkerEnabled(enabled);
}

// A new step makes the undone ones meaningless, since they were recorded against another state, so
// the redo stack is emptied.
void PlayerControlPanel::PushAction(const Action& action)
{
    m_undoStack.push_back(action);
    m_redoStack.clear();
    UpdateUndoRedoState();
}

void PlayerControlPanel::OnAddMarker()
{
    PausePlayback();
    Thumb* marker = AddCutMarker(ToPosition(m_playThumb->Value()), QString());
    // UndoAdd finds the marker by this name, while RedoAdd needs just the position; an added
    // marker has no second position.
    PushAction(Action{Action::Add, PositionOf(marker), Player::AV_TIME_NONE, marker->Name(), QString()});
    m_ui->trimControlPanel->SetAddMarkerEnabled(false);
    UpdateMarkersMinMax();
    UpdateRangeBetweenMarkers();
}

// Makes the selection exclusive. Selecting a marker unchecks the others, shows the time edit and
// takes the timeline to the marker; unselecting hides the edit and takes the timeline back to the
// play head. Both the toggled and the valueChanged handlers end up here.
void PlayerControlPanel::OnMarkerToggle(Thumb* marker, bool checked)
{
    Lock lock(m_markerMutex);
    PausePlayback();
    {
        // Without the block, setting the state would emit toggled and enter this method again.
        QSignalBlocker block(marker);
        marker->SetChecked(checked);
    }
    if (checked) {
        for (Thumb* other : m_cutMarkers) {
            if (other == marker)
                continue;
            QSignalBlocker block(other);
            other->SetChecked(false);
        }
        UpdateEditPositions();
        SetProgressValue(marker->Value());
        m_cutMarkerTimeEdit->show();
    } else {
        m_cutMarkerTimeEdit->hide();
        SetProgressValue(m_playThumb->Value());
    }
}

// Runs after a marker's value changed. The timeline and the time edit follow the checked marker,
// then the ranges and limits are recomputed, because the neighbours' limits depend on the marker
// that moved.
void PlayerControlPanel::UpdateMarkers()
{
    Lock lock(m_markerMutex);
    if (Thumb* checked = CheckedMarker()) {
        SetProgressValue(checked->Value());
        UpdateEditPositions();
    }
    UpdateRangeBetweenMarkers();
    UpdateMarkersMinMax();
}

void PlayerControlPanel::SetProgressValue(int value)
{
    Lock lock(m_markerMutex);
    ConverterTimeline* timeline = m_ui->Progress;
    // An unchanged value returns before the press and release below, so it causes no seek.
    if (timeline->value() == value)
        return;
    // The slider is already held, so the value alone is enough; a press and release here would end
    // the drag in progress.
    if (timeline->isSliderDown()) {
        timeline->QAbstractSlider::setValue(value);
        return;
    }
    // Held down, a move of the timeline is a seek of the preview; the panel's own press is not a
    // user's drag.
    m_ownPress = true;
    timeline->setSliderDown(true);
    timeline->QAbstractSlider::setValue(value);
    timeline->setSliderDown(false);
    // Cleared only after the release, because setSliderDown emits its signals within the call and
    // EndUserUpdates must still see the flag.
    m_ownPress = false;
}

// Keeps each marker between its neighbours, one spacing away from them and from the timeline's
// ends. With a timeline of 0 to 1000, a spacing of 10 and markers at 300 and 700, the first may
// move from 10 to 690 and the second from 310 to 990. The list must be sorted.
void PlayerControlPanel::UpdateMarkersMinMax()
{
    Lock lock(m_markerMutex);
    const int spacing = MarkerSpacing();
    const int minimum = m_ui->Progress->minimum(), maximum = m_ui->Progress->maximum();
    for (size_t i = 0; i < m_cutMarkers.size(); ++i) {
        const int lower = i == 0 ? minimum + spacing : m_cutMarkers[i - 1]->Value() + spacing;
        const int upper = i + 1 == m_cutMarkers.size() ? maximum - spacing : m_cutMarkers[i + 1]->Value() - spacing;
        QSignalBlocker block(m_cutMarkers[i]);
        m_cutMarkers[i]->SetLimits(lower, upper);
    }
}

// Moves the checked marker to the time in the edit; with no checked marker it does nothing.
void PlayerControlPanel::UpdateEdit()
{
    Lock lock(m_markerMutex);
    Thumb* checked = CheckedMarker();
    if (!checked)
        return;
    if (checked->IsLimited())
        m_cutMarkerTimeEdit->setMinimumTime(TimeOfMilliseconds(ToPosition(checked->Minimum()) / 1000));
    // The edit works in milliseconds and the positions in microseconds: 00:00:01.500 gives 1500,
    // then 1500000.
    const long long ms = QTime(0, 0).msecsTo(m_cutMarkerTimeEdit->time());
    // Signals are left on here, unlike in PlaceThumb, so that the valueChanged handler moves the
    // timeline along and refreshes the ranges and limits.
    checked->SetValue(ToTimelineValue(ms * 1000));
    UpdateEditPositions();
    m_cutMarkerTimeEdit->show();
}

// With no controller, or with a default cut list, the whole timeline is one range. Otherwise the
// parts not flagged as cuts are moved back by their offset. With 2 s to 4 s cut from a 10 s
// source, the part from 4 s to 10 s has an offset of 2 s and lands on 2 s to 8 s.
QVector<Gui::AdvancedSlider::Range> PlayerControlPanel::RangesFromCutList() const
{
    const int minimum = m_ui->Progress->minimum(), maximum = m_ui->Progress->maximum();
    QVector<Gui::AdvancedSlider::Range> ranges;
    if (!m_trimController || m_trimController->IsDefault()) {
        ranges.push_back({minimum, maximum, false});
        return ranges;
    }
    // The kept parts on the output timeline: each begins where the cuts before it end.
    for (const auto& interval : m_trimController->GetCutSettings().intervals) {
        if (interval.flag)
            continue;
        const Player::avTime offset = interval.offset == Player::AV_TIME_NONE ? 0 : interval.offset;
        const int start = std::clamp(ToTimelineValue(interval.start - offset), minimum, maximum);
        const int end = std::clamp(ToTimelineValue(interval.end - offset), minimum, maximum);
        // A part that is empty after conversion and clamping gets no range.
        if (end > start)
            ranges.push_back({start, end, false});
    }
    return ranges;
}

// Splits the timeline at the visible markers and flags the piece holding the play head, which is
// the piece a cut will remove. With markers at 300 and 700 on 0 to 1000 and the head at 500, the
// piece 300 to 700 is flagged. Without visible markers the ranges show the cut list and there is
// nothing to cut.
void PlayerControlPanel::UpdateRangeBetweenMarkers()
{
    Lock lock(m_markerMutex);
    ConverterTimeline* timeline = m_ui->Progress;
    std::vector<Thumb*> visible;
    for (Thumb* marker : m_cutMarkers)
        if (marker->IsVisible())
            visible.push_back(marker);
    if (visible.empty()) {
        timeline->setRanges(RangesFromCutList());
        m_ui->trimControlPanel->SetCutButtonEnabled(false);
        return;
    }
    std::vector<int> bounds{timeline->minimum()};
    for (Thumb* marker : visible)
        bounds.push_back(marker->Value());
    bounds.push_back(timeline->maximum());
    const int head = m_playThumb->Value();
    QVector<Gui::AdvancedSlider::Range> ranges;
    bool flagged = false;
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        // Strict on both sides: a head standing exactly on a marker belongs to neither piece, so
        // no range is flagged and the cut button is disabled.
        const bool inside = head > bounds[i] && head < bounds[i + 1];
        flagged = flagged || inside;
        ranges.push_back({bounds[i], bounds[i + 1], inside});
    }
    timeline->setRanges(ranges);
    m_ui->trimControlPanel->SetCutButtonEnabled(flagged);
}

void PlayerControlPanel::OnRemoveInterval()
{
    // The cut removes thumbs and changes the ranges, so it waits for the event loop, after the
    // current handler has returned. With the panel as context, the call is dropped if the panel is
    // destroyed first.
    QTimer::singleShot(0, this, &PlayerControlPanel::EmitTranscodingRangeChangedNow);
}

// Cuts the range that UpdateRangeBetweenMarkers flagged; with none flagged it does nothing.
void PlayerControlPanel::EmitTranscodingRangeChangedNow()
{
    Lock lock(m_markerMutex);
    const QVector<Gui::AdvancedSlider::Range> ranges = m_ui->Progress->ranges();
    auto flagged = std::find_if(ranges.begin(), ranges.end(), [](const Gui::AdvancedSlider::Range& r) { return r.flag; });
    if (flagged == ranges.end())
        return;
    // Set before EraseInterval, since AddTrimmedPoint names a point at 0 after m_cutEnd.
    m_cutStart = ToPosition(flagged->start);
    m_cutEnd = ToPosition(flagged->end);
    EraseInterval(m_cutStart, m_cutEnd, true);
    UpdateMarkersPositions();
    // EraseInterval pushes its step onto the undo stack directly, not through PushAction, so the
    // redo stack is emptied here.
    m_redoStack.clear();
    UpdateUndoRedoState();
    // Read again, because the copy above dates from before the cut.
    const QVector<Gui::AdvancedSlider::Range> after = m_ui->Progress->ranges();
    m_ui->trimControlPanel->SetCutButtonEnabled(
        std::any_of(after.begin(), after.end(), [](const Gui::AdvancedSlider::Range& r) { return r.flag; }));
}

// Performs one cut. Start and end are on the output timeline, while the signal at the end carries
// source time. The source positions are worked out before any thumb is removed or shifted, because
// the search relies on where the earlier splices stand. On redo, record is false, since OnRedo
// puts the step back itself.
void PlayerControlPanel::EraseInterval(Player::avTime start, Player::avTime end, bool record)
{
    Lock lock(m_markerMutex);
    Player::avTime sourceStart = start, sourceEnd = end;
    QString startName, endName;
    // The names are read before removal so that the recorded step can restore the markers under
    // them. An edge that is the timeline's own end has no marker and leaves its name empty.
    if (Thumb* marker = MarkerAt(start)) {
        startName = marker->Name();
        {
            QSignalBlocker block(marker);
            marker->SetChecked(false);
        }
        RemoveCutMarker(marker);
    }
    if (Thumb* marker = MarkerAt(end)) {
        endName = marker->Name();
        {
            QSignalBlocker block(marker);
            marker->SetChecked(false);
        }
        RemoveCutMarker(marker);
    }
    m_cutMarkerTimeEdit->hide();
    UpdateMarkersMinMax();
    // Output time to source time: every earlier cut lies before the fragment in the source.
    if (m_trimController && !m_trimController->IsDefault()) {
        const auto& intervals = m_trimController->GetCutSettings().intervals;
        for (const Thumb* point : m_trimmedPoints) {
            const Player::avTime p = PositionOf(point);
            // A splice is matched to its cut by output position, the cut's source start less its
            // offset.
            auto cut = std::find_if(intervals.begin(), intervals.end(), [p](const auto& interval) {
                return interval.flag && interval.offset != Player::AV_TIME_NONE && interval.start - interval.offset == p;
            });
            if (cut == intervals.end())
                continue;
            const Player::avTime length = cut->end - cut->start;
            // A cut before the fragment shifts both edges, one at its start or inside it just the
            // end. After a cut of 2 s to 4 s, output 5 s to 6 s is source 7 s to 8 s, output 1 s
            // to 5 s is source 1 s to 7 s, and output 2 s to 3 s is source 2 s to 5 s.
            if (p < start) {
                sourceStart += length;
                sourceEnd += length;
            } else if (p < end) {
                sourceEnd += length;
            }
        }
    }
    // Splices inside the fragment vanish with it. The loop runs over a copy because
    // RemoveTrimmedPoint erases from the list.
    for (Thumb* point : TrimmedPoints()) {
        const Player::avTime p = PositionOf(point);
        if (p > start && p < end)
            RemoveTrimmedPoint(point);
    }
    // The preview goes to the splice, where the play head now stands.
    SetProgressValue(ToTimelineValue(start));
    AddTrimmedPoint(start);
    // What lies beyond the fragment closes up by its length: after a cut from 300 to 500, a marker
    // at 700 goes to 500. The new splice at the start is not beyond the end and stays put.
    const int shift = ToTimelineValue(end) - ToTimelineValue(start);
    for (Thumb* marker : m_cutMarkers)
        if (PositionOf(marker) > end)
            PlaceThumb(marker, marker->Value() - shift);
    for (Thumb* point : m_trimmedPoints)
        if (PositionOf(point) > end)
            PlaceThumb(point, point->Value() - shift);
    if (record)
        m_undoStack.push_back(Action{Action::Cut, start, end, startName, endName});
    // Sent last, so that receivers find the thumbs and the recorded step already in place.
    emit TranscodingRangeChanged(sourceStart, sourceEnd);
}

// Brings the panel in line with the controller's cut list. A default list has no cuts, so the trim
// points go and the total time returns to the original duration; an unknown duration leaves the
// total as it was.
void PlayerControlPanel::ChangeTranscodingRange()
{
    Lock lock(m_markerMutex);
    if (!m_trimController)
        return;
    if (m_trimController->IsDefault()) {
        const Player::avTime duration = m_trimController->GetOriginalFileDuration();
        if (duration != Player::AV_TIME_NONE) {
            auto* total = static_cast<Gui::TimeEdit*>(m_ui->TotalEdit);
            // The maximum goes first, so that an older, shorter one does not cap the new time.
            total->setMaximumTime(TimeOfMilliseconds(duration / 1000));
            total->setTime(TimeOfMilliseconds(duration / 1000));
        }
        for (Thumb* point : TrimmedPoints())
            RemoveTrimmedPoint(point);
    }
    m_ui->Progress->setRanges(RangesFromCutList());
    m_ui->trimControlPanel->SetCutButtonEnabled(false);
    UpdateMarkersPositions();
}

// Values stay as they are; setting each again and notifying the timeline refreshes the layout of
// the thumbs.
void PlayerControlPanel::UpdateMarkersPositions()
{
    Lock lock(m_markerMutex);
    for (Thumb* marker : m_cutMarkers)
        PlaceThumb(marker, marker->Value());
    for (Thumb* point : m_trimmedPoints)
        PlaceThumb(point, point->Value());
    m_ui->Progress->markRangesChanged();
    m_ui->Progress->updateThumbLayout();
}

// A press by the user on the timeline drops the marker selection. SetProgressValue's own press is
// skipped, as it would otherwise uncheck the very marker the timeline is moving to.
void PlayerControlPanel::BeginUserUpdates()
{
    if (m_ownPress)
        return;
    Lock lock(m_markerMutex);
    for (Thumb* marker : m_cutMarkers) {
        QSignalBlocker block(marker);
        marker->SetChecked(false);
    }
    m_cutMarkerTimeEdit->hide();
}

void PlayerControlPanel::EndUserUpdates()
{
    if (m_ownPress)
        return;
    Lock lock(m_markerMutex);
    if (Thumb* checked = CheckedMarker()) {
        // The step holds two positions and no name; UndoMove and RedoMove find the marker by where
        // it stands.
        const Player::avTime now = PositionOf(checked);
        // A press on a marker that did not move it is no step of the history.
        if (now != m_dragStart)
            PushAction(Action{Action::Move, m_dragStart, now, QString(), QString()});
    }
    UpdateRangeBetweenMarkers();
}

// Takes back the latest step and moves it to the redo stack. UncheckCutMarkers also hides the
// markers, so they are shown again before the step runs, which needs them visible to compute the
// ranges.
void PlayerControlPanel::OnUndo()
{
    Lock lock(m_markerMutex);
    if (m_undoStack.empty())
        return;
    UncheckCutMarkers();
    ShowMarkersAndPoints(true);
    const Action action = m_undoStack.back();
    switch (action.kind) {
    case Action::Add: UndoAdd(action); break;
    case Action::Move: UndoMove(action); break;
    case Action::Cut: UndoCut(action); break;
    }
    m_redoStack.push_back(action);
    m_undoStack.pop_back();
    UpdateUndoRedoState();
}

void PlayerControlPanel::OnRedo()
{
    Lock lock(m_markerMutex);
    if (m_redoStack.empty())
        return;
    UncheckCutMarkers();
    ShowMarkersAndPoints(true);
    const Action action = m_redoStack.back();
    switch (action.kind) {
    case Action::Add: RedoAdd(action); break;
    case Action::Move: RedoMove(action); break;
    case Action::Cut: RedoCut(action); break;
    }
    UpdateMarkersPositions();
    m_redoStack.pop_back();
    // Pushed directly, because PushAction would discard the redo steps still waiting.
    m_undoStack.push_back(action);
    UpdateUndoRedoState();
}

// A marker keeps its name when it moves, so the name identifies it wherever it stands.
void PlayerControlPanel::UndoAdd(const Action& action)
{
    for (Thumb* marker : CutMarkers())
        if (marker->Name() == action.firstName) {
            RemoveCutMarker(marker);
            break;
        }
    UpdateMarkersMinMax();
    UpdateRangeBetweenMarkers();
}

void PlayerControlPanel::RedoAdd(const Action& action)
{
    AddCutMarker(action.first, QString());
    UpdateMarkersMinMax();
    UpdateRangeBetweenMarkers();
}

// Finds the marker where the move left it and puts it back. Sorting precedes the limits, which are
// taken from the neighbours in the list.
void PlayerControlPanel::UndoMove(const Action& action)
{
    if (Thumb* marker = MarkerAt(action.second))
        PlaceThumb(marker, ToTimelineValue(action.first));
    SortMarkers();
    UpdateMarkersMinMax();
    UpdateRangeBetweenMarkers();
}

void PlayerControlPanel::RedoMove(const Action& action)
{
    if (Thumb* marker = MarkerAt(action.first))
        PlaceThumb(marker, ToTimelineValue(action.second));
    SortMarkers();
    UpdateMarkersMinMax();
    UpdateRangeBetweenMarkers();
}

// Reverses EraseInterval: the controller restores its cut list, thumbs beyond the splice move out
// by the fragment's length, and the edge markers return. After a cut of 2 s to 4 s, a marker now
// at 5 s goes back to 7 s.
void PlayerControlPanel::UndoCut(const Action& action)
{
    if (m_trimController)
        m_trimController->Undo();
    m_cutStart = action.first;
    m_cutEnd = action.second;
    const int shift = ToTimelineValue(action.second) - ToTimelineValue(action.first);
    for (Thumb* marker : m_cutMarkers) {
        const Player::avTime p = PositionOf(marker);
        if (p > action.first && p != action.second)
            PlaceThumb(marker, marker->Value() + shift);
    }
    for (Thumb* point : m_trimmedPoints) {
        const Player::avTime p = PositionOf(point);
        if (p > action.first && p != action.second)
            PlaceThumb(point, point->Value() + shift);
    }
    // A cut from 0 began at the timeline's edge, where no marker stood. Otherwise the splice gives
    // way to the marker, under its old name.
    if (action.first != 0) {
        if (Thumb* point = TrimmedPointAt(action.first))
            RemoveTrimmedPoint(point);
        AddCutMarker(action.first, action.firstName);
    }
    // An end closer to the timeline's maximum than the marker spacing was the edge itself, so no
    // marker is created for it.
    if (action.second <= ToPosition(m_ui->Progress->maximum() - MarkerSpacing())) {
        if (Thumb* point = TrimmedPointAt(action.second))
            RemoveTrimmedPoint(point);
        AddCutMarker(action.second, action.secondName);
    }
    UpdateMarkersMinMax();
    PlaceThumb(m_playThumb, m_playThumb->Value());
    UpdateRangeBetweenMarkers();
}

void PlayerControlPanel::RedoCut(const Action& action)
{
    m_cutStart = action.first;
    m_cutEnd = action.second;
    // Emits TranscodingRangeChanged again, which is how the cut is announced anew; recording is
    // off because the step already exists.
    EraseInterval(action.first, action.second, false);
}

void PlayerControlPanel::UpdateUndoRedoState()
{
    m_ui->trimControlPanel->SetUndoButtonEnabled(!m_undoStack.empty());
    m_ui->trimControlPanel->SetRedoButtonEnabled(!m_redoStack.empty());
}

// Hides the markers as well as unchecking them, so a caller that keeps them has to show them
// again. With signals blocked, OnMarkerToggle does not run and the timeline stays where it is.
void PlayerControlPanel::UncheckCutMarkers()
{
    Lock lock(m_markerMutex);
    for (Thumb* marker : m_cutMarkers) {
        QSignalBlocker block(marker);
        marker->SetVisible(false);
        marker->SetChecked(false);
    }
    m_cutMarkerTimeEdit->hide();
}

void PlayerControlPanel::OnReset()
{
    Lock lock(m_markerMutex);
    UncheckCutMarkers();
    for (Thumb* marker : CutMarkers())
        RemoveCutMarker(marker);
    for (Thumb* point : TrimmedPoints())
        RemoveTrimmedPoint(point);
    m_undoStack.clear();
    m_redoStack.clear();
    UpdateUndoRedoState();
    m_ui->trimControlPanel->SetCutButtonEnabled(false);
    // With all markers gone, this takes the ranges from the cut list.
    UpdateRangeBetweenMarkers();
    // Back to the start, the preview too (its rebuild after the reset keeps its position).
    SetProgressValue(m_ui->Progress->minimum());
}

// Drops the markers and the history but leaves the trim points, which OnNewItem removes.
void PlayerControlPanel::OnClosePlayer()
{
    Lock lock(m_markerMutex);
    UncheckCutMarkers();
    for (Thumb* marker : CutMarkers())
        RemoveCutMarker(marker);
    m_cutMarkerTimeEdit->hide();
    m_undoStack.clear();
    m_redoStack.clear();
    UpdateUndoRedoState();
}

// Replaces the thumbs of the previous item with the splices of the current cut list. Without a
// controller nothing changes.
void PlayerControlPanel::OnNewItem()
{
    if (!m_trimController)
        return;
    Lock lock(m_markerMutex);
    for (Thumb* marker : CutMarkers())
        RemoveCutMarker(marker);
    for (Thumb* point : TrimmedPoints())
        RemoveTrimmedPoint(point);
    if (m_trimController->IsDefault())
        return;
    // Each cut lies on the output timeline where the cuts before it end.
    const auto intervals = m_trimController->GetCutSettings().intervals;
    // AddTrimmedPoint moves the play head to each point, so its value is saved here and restored
    // after the loop.
    const int head = m_playThumb->Value();
    for (const auto& interval : intervals) {
        if (!interval.flag)
            continue;
        const Player::avTime offset = interval.offset == Player::AV_TIME_NONE ? 0 : interval.offset;
        m_cutEnd = interval.end;
        // For source cuts of 2 s to 4 s and 6 s to 7 s, the second has an offset of 2 s, so the
        // points stand at 2 s and 4 s.
        AddTrimmedPoint(interval.start - offset);
    }
    m_playThumb->SetValue(head);
}

} // namespace Brenic
