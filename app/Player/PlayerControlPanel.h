// The strip of controls under the preview: the timeline with the elapsed and total time floating
// over its ends, the transport buttons (a frame step pauses playback first), the volume control,
// the snapshot button, a three-page state area (an "Edit" button, the trim tool bar, or nothing)
// and the full-screen button. The transport logic reaches its widgets through IControlPanel.
// In trim mode the timeline also carries cut markers: the user adds them at the play head, drags
// them or types their time, and cuts the fragment the play head lies in; every add, move and cut
// can be undone and redone. A cut is sent in source time to the trim controller and stays on the
// timeline as a trimmed point.
#pragma once

#include "Player/IControlPanel.h"
#include "Player/PlayerViewMode.h"
#include "widgets/AdvancedSlider.h"

#include <QString>
#include <QVector>

#include <memory>
#include <mutex>
#include <vector>

class QToolButton;

namespace Brenic {

namespace Gui {
class AdvancedSliderThumb;
class TimeEdit;
}
class Ui_PlayerControlPanel;
class TrimControlPanel;
class TrimController;

class PlayerControlPanel : public IControlPanel {
    Q_OBJECT
public:
    enum StateWidgetIndex { EditPage = 0, TrimPage = 1, EmptyPage = 2 };

    // One step of the cut history. Times are microseconds on the output timeline.
    struct Action {
        enum Kind : int32_t { Add = 0, Move = 1, Cut = 2 };
        int32_t kind = Add;
        Player::avTime first = 0;   // Add: the marker; Move: before the move; Cut: its start
        Player::avTime second = 0;  // Add: none; Move: after the move; Cut: its end
        QString firstName;          // Add: the added marker; Cut: the marker removed at its start
        QString secondName;         // Cut: the marker removed at its end
    };
    // A marker stays this far (microseconds) from the play head and from the timeline's ends.
    static constexpr Player::avTime kMarkerClearance = 42000;

    explicit PlayerControlPanel(QWidget* parent = nullptr);
    ~PlayerControlPanel() override;

    QAbstractButton* GetPlayPauseButton() const override;
    QAbstractButton* GetFullscreenButton() const override;
    QAbstractButton* GetNextFrameButton() const override;
    QAbstractButton* GetPrevFrameButton() const override;
    ConverterTimeline* GetProgress() const override;
    QDateTimeEdit* GetProgressEdit() const override;
    QDateTimeEdit* GetTotalEdit() const override;
    Gui::VolumeControl* GetVolumeControl() const override;

    QToolButton* GetSnapshotButton() const;
    TrimControlPanel* GetTrimControlPanel() const;
    Gui::TimeEdit* GetCutMarkerTimeEdit() const { return m_cutMarkerTimeEdit; }
    // The timeline's position in microseconds, kept as it moves (the time of a snapshot).
    Player::avTime GetSavedPlaybackTime() const { return m_savedPlaybackTime; }

    void SetPlayerViewMode(PlayerViewMode mode);
    void SwitchToOutputMode();
    void SwitchToInputMode();
    void SwitchControlIndex(StateWidgetIndex index);
    int CurrentControlIndex() const;
    void ShowCutMarkers();
    void HideCutMarkers();
    bool MarkersHidden() const { return m_markersHidden; }
    void ClickPlayPause();
    // Clicks play/pause while it offers pause (playback runs).
    void PausePlayback();
    void SetDefaultThumbFocus();
    // Places the floating time edits.
    void UpdateEditPositions();

    // --- cut markers ---
    void SetTrimController(std::shared_ptr<TrimController> trim) { m_trimController = std::move(trim); }
    // Rebuilds the timeline's ranges (between visible markers, else the cut list's kept parts)
    // and the Cut button's state.
    void UpdateRangeBetweenMarkers();
    // Undo and Redo follow the history.
    void UpdateUndoRedoState();
    // Hides and unchecks every cut marker.
    void UncheckCutMarkers();
    // The trim controller's cut list changed: ranges drawn from it.
    void ChangeTranscodingRange();
    // The cut list was erased: markers, trimmed points and history go.
    void OnReset();
    // Another item is edited: the trimmed points of its cut list.
    void OnNewItem();
    // The player window closed: markers and history go, trimmed points stay.
    void OnClosePlayer();
    void OnAddMarker();
    // Cuts the fragment the play head lies in (from a zero-delay timer).
    void OnRemoveInterval();
    void OnUndo();
    void OnRedo();

    // Read-only views for the window and the tests.
    std::vector<Gui::AdvancedSliderThumb*> CutMarkers() const;
    std::vector<Gui::AdvancedSliderThumb*> TrimmedPoints() const;
    const std::vector<Action>& UndoStack() const { return m_undoStack; }
    const std::vector<Action>& RedoStack() const { return m_redoStack; }
    // A position on the output timeline (microseconds) as a timeline value, and back.
    int ToTimelineValue(Player::avTime position) const;
    Player::avTime ToPosition(int value) const;

signals:
    void PlayerViewModeChanged(Brenic::PlayerViewMode selectedModeIndex);
    void TranscodingRangeChanged(Player::avTime start, Player::avTime end);
    void OpenEditorClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ProgressSteped(int step);
    void UpdateProgressTime();
    void UpdateVisibleRange();
    void SaveCurrentPlaybackTime(int value);
    void UpdatePlayPauseIcon();
    void ShowMarkersAndPoints(bool visible);

    // cut markers
    Gui::AdvancedSliderThumb* AddCutMarker(Player::avTime position, QString name);
    void AddTrimmedPoint(Player::avTime position);
    void RemoveCutMarker(Gui::AdvancedSliderThumb* marker);
    void RemoveTrimmedPoint(Gui::AdvancedSliderThumb* point);
    Gui::AdvancedSliderThumb* CheckedMarker() const;
    Gui::AdvancedSliderThumb* MarkerAt(Player::avTime position) const;
    Gui::AdvancedSliderThumb* TrimmedPointAt(Player::avTime position) const;
    Player::avTime PositionOf(const Gui::AdvancedSliderThumb* thumb) const;
    // Sets a thumb's value with its signals blocked, its limits widened to take it.
    void PlaceThumb(Gui::AdvancedSliderThumb* thumb, int value);
    int MarkerSpacing() const;
    void SortMarkers();
    void OnPlayThumbValueChanged(int value);
    void OnMarkerToggle(Gui::AdvancedSliderThumb* marker, bool checked);
    void UpdateMarkers();
    void SetProgressValue(int value);
    void UpdateMarkersMinMax();
    void UpdateEdit();
    void EmitTranscodingRangeChangedNow();
    // Cuts [start, end) of the output timeline and records it (record false: a redo).
    void EraseInterval(Player::avTime start, Player::avTime end, bool record);
    // The cut list's kept parts as timeline ranges (output time).
    QVector<Gui::AdvancedSlider::Range> RangesFromCutList() const;
    void UndoAdd(const Action& action);
    void RedoAdd(const Action& action);
    void UndoMove(const Action& action);
    void RedoMove(const Action& action);
    void UndoCut(const Action& action);
    void RedoCut(const Action& action);
    void UpdateMarkersPositions();
    void BeginUserUpdates();
    void EndUserUpdates();
    void PushAction(const Action& action);

    // Guards the marker lists; recursive: unchecking a marker re-enters through its signals.
    mutable std::recursive_mutex m_markerMutex;
    std::unique_ptr<Ui_PlayerControlPanel> m_ui;
    std::shared_ptr<TrimController> m_trimController;
    Gui::AdvancedSliderThumb* m_playThumb = nullptr;
    Gui::TimeEdit* m_cutMarkerTimeEdit = nullptr;
    bool m_markersHidden = false;
    Player::avTime m_savedPlaybackTime = 0;
    bool m_updatingRange = false;
    std::vector<Gui::AdvancedSliderThumb*> m_cutMarkers;    // ascending values
    std::vector<Gui::AdvancedSliderThumb*> m_trimmedPoints; // in the order made
    std::vector<Action> m_undoStack, m_redoStack;           // newest last
    Player::avTime m_cutStart = 0, m_cutEnd = 0;
    Player::avTime m_dragStart = 0;
    bool m_ownPress = false;  // the panel holds the timeline down itself (no user drag)
};

} // namespace Brenic
