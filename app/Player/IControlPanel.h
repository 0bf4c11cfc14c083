// What the player's transport logic needs of a panel widget (its buttons, timeline, time edits and
// volume control) and of the one who acts on the panel's clicks (the player controller).
#pragma once

#include "player/PlayerTypes.h"

#include <QWidget>

class QAbstractButton;
class QDateTimeEdit;

namespace Brenic {

namespace Gui {
class VolumeControl;
}
class ConverterTimeline;

// Transport controls, as the observer hears of them.
enum BtnCode { BtnPlayPause = 1, BtnStop = 2, BtnNextFrame = 4, BtnPrevFrame = 8, BtnFullscreen = 2048 };

class IControlPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Its dynamic property "isPlay" selects the play (true) or the pause look.
    virtual QAbstractButton* GetPlayPauseButton() const = 0;
    virtual QAbstractButton* GetFullscreenButton() const = 0;
    virtual QAbstractButton* GetNextFrameButton() const = 0;
    virtual QAbstractButton* GetPrevFrameButton() const = 0;
    virtual ConverterTimeline* GetProgress() const = 0;
    // The elapsed time; it has the signal EnterPressed().
    virtual QDateTimeEdit* GetProgressEdit() const = 0;
    virtual QDateTimeEdit* GetTotalEdit() const = 0;
    virtual Gui::VolumeControl* GetVolumeControl() const = 0;
};

class IControlPanelEventObserver {
public:
    virtual ~IControlPanelEventObserver() = default;
    virtual void OnMouseEnteredPanel() = 0;
    virtual void OnMouseLeftPanel() = 0;
    virtual void OnStartPositionChange() = 0;
    virtual void OnStopPositionChange() = 0;
    // Microseconds.
    virtual void OnPositionChanged(Player::avTime position) = 0;
    virtual void OnButtonClicked(BtnCode code) = 0;
    virtual void OnCheckboxSwitched(BtnCode code, bool checked) = 0;
    virtual void OnAudioVolumeChanged(int volume) = 0;
    virtual void OnAudioMuted(bool muted) = 0;
};

} // namespace Brenic
