// The strip of controls under the preview: the timeline with the elapsed and total time floating
// over its ends, the transport buttons (a frame step pauses playback first), the volume control,
// the snapshot button, a three-page state area (an "Edit" button, the trim tool bar, or nothing)
// and the full-screen button. The transport logic reaches its widgets through IControlPanel.
#pragma once

#include "Player/IControlPanel.h"
#include "Player/PlayerViewMode.h"

#include <memory>

class QToolButton;

namespace Brenic {

namespace Gui {
class AdvancedSliderThumb;
class TimeEdit;
}
class Ui_PlayerControlPanel;
class TrimControlPanel;

class PlayerControlPanel : public IControlPanel {
    Q_OBJECT
public:
    enum StateWidgetIndex { EditPage = 0, TrimPage = 1, EmptyPage = 2 };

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

    std::unique_ptr<Ui_PlayerControlPanel> m_ui;
    Gui::AdvancedSliderThumb* m_playThumb = nullptr;
    Gui::TimeEdit* m_cutMarkerTimeEdit = nullptr;
    bool m_markersHidden = false;
    Player::avTime m_savedPlaybackTime = 0;
    bool m_updatingRange = false;
};

} // namespace Brenic
