/*
 * Builds the control strip and keeps its parts in agreement. The form creates the widgets, then
 * the constructor lifts the time edits out of the layout and connects the signals. A range change
 * on the timeline runs UpdateVisibleRange, which applies the range again, refreshes the marker
 * limits and ranges and ends in UpdateEditPositions; resizes and font or style changes reach that
 * placement directly. The play button's "isPlay" property is the playback state that both the icon
 * and the pause before a frame step read.
 */
#include "Player/PlayerControlPanel.h"

#include "Player/ConverterTimeline.h"
#include "Player/PlayerControlPanelForm.h"
#include "Player/TrimControlPanel.h"
#include "Player/TrimController.h"
#include "widgets/PlayerIcons.h"
#include "widgets/TimeEdit.h"
#include "widgets/VolumeControl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace Brenic {

namespace {

// The panel is dark whatever the desktop's colours are: it sits under the picture.
QPalette PanelPalette(QPalette palette)
{
    const QColor back(36, 40, 49), text(226, 230, 238), dim(120, 126, 138);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, back);
        palette.setColor(group, QPalette::Base, back);
        palette.setColor(group, QPalette::Button, QColor(52, 57, 68));
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    // The disabled group keeps the same background and only dims the text, so the strip stays dark
    // while its controls are off.
    palette.setColor(QPalette::Disabled, QPalette::Window, back);
    palette.setColor(QPalette::Disabled, QPalette::Base, back);
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(46, 50, 60));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, dim);
    palette.setColor(QPalette::Disabled, QPalette::Text, dim);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, dim);
    return palette;
}

} // namespace

PlayerControlPanel::PlayerControlPanel(QWidget* parent)
    : IControlPanel(parent), m_ui(std::make_unique<Ui_PlayerControlPanel>())
{
    // Registration lets the view mode travel as a signal argument through queued connections.
    qRegisterMetaType<PlayerViewMode>();
    m_ui->setupUi(this);
    setPalette(PanelPalette(palette()));
    // The time edits float over the timeline's ends, placed by UpdateEditPositions.
    for (Gui::TimeEdit* edit : {m_ui->ProgressEdit, m_ui->TotalEdit}) {
        // Taken out of the row's layout first, so that the timeline gets the whole width and the
        // layout no longer moves the edit.
        m_ui->position->removeWidget(edit);
        edit->setParent(this);
        // The mouse goes through to the timeline below, which can then be pressed and hovered
        // under the edits.
        edit->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Floating over the timeline's row, they cover nothing of it.
        QPalette clear = edit->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        edit->setPalette(clear);
        // setParent hides a widget, so it has to be shown again.
        edit->show();
    }
    m_playThumb = m_ui->Progress->defaultThumb();

    m_cutMarkerTimeEdit = new Gui::TimeEdit(this);
    m_cutMarkerTimeEdit->setObjectName("cutMarkerTimeEdit");
    m_cutMarkerTimeEdit->setDisplayFormatList({"mm:ss:zzz", "h:mm:ss:zzz", "hh:mm:ss:zzz"});
    m_cutMarkerTimeEdit->setForceMaxtimeFormat(true);
    m_cutMarkerTimeEdit->setCurrentSection(QDateTimeEdit::SecondSection);
    m_cutMarkerTimeEdit->hide();

    connect(m_playThumb, &Gui::AdvancedSliderThumb::stepped, this, &PlayerControlPanel::ProgressSteped);
    connect(m_playThumb, &Gui::AdvancedSliderThumb::clicked, this, &PlayerControlPanel::SetDefaultThumbFocus);
    // Before the transport logic connects to them: a frame step pauses first.
    connect(m_ui->NextFrame, &QPushButton::clicked, this, &PlayerControlPanel::PausePlayback);
    connect(m_ui->PrevFrame, &QPushButton::clicked, this, &PlayerControlPanel::PausePlayback);
    connect(m_ui->ProgressEdit, &QDateTimeEdit::timeChanged, this, &PlayerControlPanel::UpdateProgressTime);
    connect(m_ui->Progress, &QAbstractSlider::rangeChanged, this, &PlayerControlPanel::UpdateVisibleRange);
    connect(m_ui->Progress, &QAbstractSlider::valueChanged, this, &PlayerControlPanel::SaveCurrentPlaybackTime);
    // Takes the same steps as SwitchToOutputMode before it reports the click; a change to one
    // belongs in the other too.
    connect(m_ui->openEditorButton, &QToolButton::clicked, this, [this] {
        emit PlayerViewModeChanged(PlayerViewMode::Output);
        ShowMarkersAndPoints(true);
        UpdateRangeBetweenMarkers();
        emit OpenEditorClicked();
    });
    // Cut markers.
    TrimControlPanel* trim = m_ui->trimControlPanel;
    connect(trim, &TrimControlPanel::AddMarkerClicked, this, &PlayerControlPanel::OnAddMarker);
    connect(trim, &TrimControlPanel::CutIntervalClicked, this, &PlayerControlPanel::OnRemoveInterval);
    connect(trim, &TrimControlPanel::UndoClicked, this, &PlayerControlPanel::OnUndo);
    connect(trim, &TrimControlPanel::RedoClicked, this, &PlayerControlPanel::OnRedo);
    connect(m_playThumb, &Gui::AdvancedSliderThumb::valueChanged, this, &PlayerControlPanel::OnPlayThumbValueChanged);
    connect(m_ui->Progress, &QAbstractSlider::sliderPressed, this, &PlayerControlPanel::BeginUserUpdates);
    connect(m_ui->Progress, &QAbstractSlider::sliderReleased, this, &PlayerControlPanel::EndUserUpdates);
    connect(m_cutMarkerTimeEdit, &QDateTimeEdit::timeChanged, this, &PlayerControlPanel::UpdateEdit);
    // A press on the timeline moves the thumb there (and a drag follows), not a page step.
    m_ui->Progress->setPageStepOnGrooveClick(false);
    m_ui->PlayPause->installEventFilter(this);
    // The form set "isPlay" before the event filter was installed, so the first icon is chosen by
    // hand.
    UpdatePlayPauseIcon();
    UpdateVisibleRange();
}

// Defined here because the form class is only forward-declared in the header, and unique_ptr needs
// the complete type to delete it.
PlayerControlPanel::~PlayerControlPanel() = default;

QAbstractButton* PlayerControlPanel::GetPlayPauseButton() const { return m_ui->PlayPause; }
QAbstractButton* PlayerControlPanel::GetFullscreenButton() const { return m_ui->Fullscreen; }
QAbstractButton* PlayerControlPanel::GetNextFrameButton() const { return m_ui->NextFrame; }
QAbstractButton* PlayerControlPanel::GetPrevFrameButton() const { return m_ui->PrevFrame; }
ConverterTimeline* PlayerControlPanel::GetProgress() const { return m_ui->Progress; }
QDateTimeEdit* PlayerControlPanel::GetProgressEdit() const { return m_ui->ProgressEdit; }
QDateTimeEdit* PlayerControlPanel::GetTotalEdit() const { return m_ui->TotalEdit; }
Gui::VolumeControl* PlayerControlPanel::GetVolumeControl() const { return m_ui->volumeControl; }
QToolButton* PlayerControlPanel::GetSnapshotButton() const { return m_ui->Snapshot; }
TrimControlPanel* PlayerControlPanel::GetTrimControlPanel() const { return m_ui->trimControlPanel; }

// Goes through the buttons' own click, so a step of the thumb pauses playback and reaches the
// transport logic just as a mouse click does. Zero counts as a step back, and a disabled button
// ignores the click.
void PlayerControlPanel::ProgressSteped(int step)
{
    (step <= 0 ? m_ui->PrevFrame : m_ui->NextFrame)->click();
}

// Leaves the elapsed time alone while a cut marker is checked.
void PlayerControlPanel::UpdateProgressTime()
{
    std::lock_guard<std::recursive_mutex> lock(m_markerMutex);
    if (CheckedMarker())
        return;
    m_ui->ProgressEdit->setTime(m_ui->ProgressEdit->time());
}

void PlayerControlPanel::SaveCurrentPlaybackTime(int value)
{
    // Kept in microseconds, so the saved time stays valid when a later range changes the size of a
    // step.
    m_savedPlaybackTime = m_ui->Progress->ToTime(value);
}

// Runs on each rangeChanged of the timeline. The limits are read back as microseconds and set
// again through the timeline's own setRange, which picks the step size anew; an empty range
// disables the timeline.
void PlayerControlPanel::UpdateVisibleRange()
{
    // setRange below reports the range it sets again.
    if (m_updatingRange)
        return;
    m_updatingRange = true;
    ConverterTimeline* timeline = m_ui->Progress;
    long long minimum = timeline->ToTime(timeline->minimum());
    long long maximum = timeline->ToTime(timeline->maximum());
    if (minimum == 0 && maximum == 0) {
        timeline->setEnabled(false);
        timeline->QAbstractSlider::setValue(0);
        m_ui->ProgressEdit->setMinimumTime(QTime(0, 0));
        m_ui->ProgressEdit->setMaximumTime(QTime(0, 0, 0, 1));
        UpdateRangeBetweenMarkers();
        // The disabled timeline gets a placeholder range of one second, 100,000 steps of 10 us, so
        // that its length is not zero.
        maximum = 1000000;
    } else {
        if (!m_markersHidden)
            for (Gui::AdvancedSliderThumb* marker : CutMarkers())
                marker->SetVisible(true);
        timeline->setEnabled(true);
        m_ui->ProgressEdit->setMaximumTime(m_ui->ProgressEdit->maximumTime());
        m_ui->ProgressEdit->setTime(m_ui->ProgressEdit->time());
    }
    timeline->setRange(minimum, maximum);
    m_cutMarkerTimeEdit->setMinimumTime(QTime(0, 0));
    m_cutMarkerTimeEdit->setMaximumTime(m_ui->ProgressEdit->maximumTime());
    UpdateMarkersMinMax();
    // The ranges follow the timeline's new length (a cut shortens the output).
    if (minimum != 0 || maximum != 0)
        UpdateRangeBetweenMarkers();
    UpdateEditPositions();
    m_updatingRange = false;
}

// Lays out what no layout manages: the two floating edits, the timeline's inset and the time edit
// of a checked marker. The widths must be settled before the inset is taken from them, and the
// marker is placed again after the inset has changed.
void PlayerControlPanel::UpdateEditPositions()
{
    std::lock_guard<std::recursive_mutex> lock(m_markerMutex);
    Gui::AdvancedSliderThumb* checked = CheckedMarker();
    m_ui->ProgressEdit->updateStyle();
    m_ui->TotalEdit->updateStyle();
    update();
    if (checked) {
        const QPoint at = m_ui->Progress->mapTo(this, QPoint(m_ui->Progress->ValueToX(checked->Value()), 0));
        // Centres the edit on the marker with a shift of 12 pixels to the right, but never closer
        // than 2 to the left edge. With an edit 80 wide, a marker at 300 gives 272, and one at 10
        // gives -18, which becomes 2.
        m_cutMarkerTimeEdit->move(std::max(2, at.x() - m_cutMarkerTimeEdit->width() / 2 + 12), at.y() + 20);
    }
    // Both edits fit the longest time they may show, so that they neither clip nor jump.
    const int width = std::max(m_ui->ProgressEdit->width(), m_ui->TotalEdit->width());
    m_ui->ProgressEdit->resize(width, m_ui->ProgressEdit->height());
    m_ui->TotalEdit->resize(width, m_ui->TotalEdit->height());
    m_ui->ProgressEdit->move(2, 2);
    m_ui->TotalEdit->move(this->width() - 2 - m_ui->TotalEdit->width(), 3);
    // Both edits now have the same width, so one inset serves both ends of the timeline.
    m_ui->Progress->setThumbLayoutInset(m_ui->TotalEdit->width());
    m_ui->Progress->markRangesChanged();
    m_ui->Progress->updateThumbLayout();
    if (checked) {
        PlaceThumb(checked, checked->Value());
        {
            // timeChanged is connected to UpdateEdit; unblocked, this display of the marker's time
            // would be handled like a time typed by the user.
            QSignalBlocker block(m_cutMarkerTimeEdit);
            // The cap is 23:59:59.999 in milliseconds. QTime wraps at midnight, so without it a
            // marker at 25 hours would read 1:00.
            m_cutMarkerTimeEdit->setTime(QTime(0, 0).addMSecs(int(std::min<long long>(ToPosition(checked->Value()) / 1000, 86399999))));
        }
        // Unpolishing and polishing makes the style evaluate the edit afresh.
        m_cutMarkerTimeEdit->style()->unpolish(m_cutMarkerTimeEdit);
        m_cutMarkerTimeEdit->style()->polish(m_cutMarkerTimeEdit);
        m_cutMarkerTimeEdit->raise();
    }
}

void PlayerControlPanel::SetPlayerViewMode(PlayerViewMode mode)
{
    // Only announces the mode; markers, ranges and the total time change in SwitchToOutputMode and
    // SwitchToInputMode.
    emit PlayerViewModeChanged(mode);
}

void PlayerControlPanel::SwitchToOutputMode()
{
    emit PlayerViewModeChanged(PlayerViewMode::Output);
    ShowMarkersAndPoints(true);
    UpdateRangeBetweenMarkers();
}

// Shows the source uncut: markers and points are hidden and the total becomes the original file's
// duration. Without a trim controller, or with an unknown duration, the total keeps its former
// value.
void PlayerControlPanel::SwitchToInputMode()
{
    emit PlayerViewModeChanged(PlayerViewMode::Input);
    ShowMarkersAndPoints(false);
    if (m_trimController) {
        const Player::avTime duration = m_trimController->GetOriginalFileDuration();
        if (duration != Player::AV_TIME_NONE) {
            const QTime total = QTime(0, 0).addMSecs(int(std::min<long long>(duration / 1000, 86399999)));
            // The maximum goes first, since the edit holds its time within its limits: a source of
            // 5,400,000,000 us is 1:30:00, beyond the 59:59 the form starts with.
            m_ui->TotalEdit->setMaximumTime(total);
            m_ui->TotalEdit->setTime(total);
        }
    }
    // The input view has no cuts: one unmarked range over the whole timeline.
    m_ui->Progress->setRanges({{m_ui->Progress->minimum(), m_ui->Progress->maximum(), false}});
}

void PlayerControlPanel::SwitchControlIndex(StateWidgetIndex index)
{
    // The cast relies on StateWidgetIndex following the order in which the form adds the pages.
    m_ui->stateSwitchWidget->setCurrentIndex(int(index));
}

int PlayerControlPanel::CurrentControlIndex() const
{
    return m_ui->stateSwitchWidget->currentIndex();
}

// Changes the flag and the page, not the markers themselves; UpdateVisibleRange makes them visible
// at the next change to a range that is not empty.
void PlayerControlPanel::ShowCutMarkers()
{
    m_markersHidden = false;
    SwitchControlIndex(TrimPage);
}

void PlayerControlPanel::HideCutMarkers()
{
    m_markersHidden = true;
    if (m_ui->Progress->hasFocus())
        m_ui->Progress->clearFocus();
    SwitchControlIndex(EmptyPage);
}

void PlayerControlPanel::ClickPlayPause()
{
    m_ui->PlayPause->click();
}

void PlayerControlPanel::PausePlayback()
{
    // "isPlay" is true while the button offers play, that is, while playback is paused. A click
    // then would start playback, so the check makes repeated calls harmless.
    if (!m_ui->PlayPause->property("isPlay").toBool())
        m_ui->PlayPause->click();
}

void PlayerControlPanel::SetDefaultThumbFocus()
{
    for (Gui::AdvancedSliderThumb* thumb : m_ui->Progress->thumbs())
        thumb->SetChecked(false);
}

void PlayerControlPanel::UpdatePlayPauseIcon()
{
    const bool play = m_ui->PlayPause->property("isPlay").toBool();
    m_ui->PlayPause->setIcon(Gui::MakePlayerIcon(play ? Gui::PlayerIcon::Play : Gui::PlayerIcon::Pause, 28));
}

bool PlayerControlPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The play/pause look follows its "isPlay" property, whoever sets it.
    if (watched == m_ui->PlayPause && event->type() == QEvent::DynamicPropertyChange)
        UpdatePlayPauseIcon();
    // The event is passed on, not consumed, so the button still handles it. Qt sends it after the
    // property has its new value, so the icon is chosen from the new state.
    return IControlPanel::eventFilter(watched, event);
}

void PlayerControlPanel::resizeEvent(QResizeEvent* event)
{
    IControlPanel::resizeEvent(event);
    // The floating edits belong to no layout, so each resize has to place them again.
    UpdateEditPositions();
}

void PlayerControlPanel::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
        m_ui->retranslateUi(this);
        m_ui->volumeControl->retranslateUI(this);
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // Deferred until control returns to the event loop, so the edits are measured after the
        // change has been handled. The timer is bound to the panel and does not fire once the
        // panel is gone.
        QTimer::singleShot(0, this, &PlayerControlPanel::UpdateEditPositions);
        break;
    default:
        break;
    }
    IControlPanel::changeEvent(event);
}

} // namespace Brenic
