/*
 * Creates the widgets of the control strip and nests them in layouts, without connecting any
 * signal. Inside one background widget lie, from top to bottom, the timeline row, a thin line and
 * the button row, whose right part is a stack of three pages. setupUi builds everything once and
 * finishes with retranslateUi, which sets the texts and can run again whenever the language
 * changes. The panel class works on the member pointers afterwards; the widgets themselves belong
 * to their Qt parents.
 */
#include "Player/PlayerControlPanelForm.h"

#include "Player/ConverterTimeline.h"
#include "Player/TrimControlPanel.h"
#include "widgets/PlayerIcons.h"
#include "widgets/TimeEdit.h"
#include "widgets/VolumeControl.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Brenic {

namespace {

// The transport buttons are drawn icons; their sizes leave the icons room to be seen and hit.
void SetUpIconButton(QAbstractButton* button, const char* name, Gui::PlayerIcon icon, QSize size, int iconSize)
{
    button->setObjectName(name);
    // The fixed size is larger than the icon: a 28 by 28 button with an icon of 22 keeps 3 pixels
    // free on each side.
    button->setFixedSize(size);
    button->setIcon(Gui::MakePlayerIcon(icon, iconSize));
    // The same number as the icon was drawn for, so the button does not have to scale it.
    button->setIconSize(QSize(iconSize, iconSize));
}

// Makes an edit that only displays a time: it takes no focus, accepts no typing and has neither
// frame nor arrows.
Gui::TimeEdit* MakeTimeEdit(QWidget* parent, const char* name, Qt::Alignment alignment)
{
    auto* edit = new Gui::TimeEdit(parent);
    edit->setObjectName(name);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFrame(false);
    edit->setAlignment(alignment | Qt::AlignVCenter);
    edit->setReadOnly(true);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A starting limit only. The panel sets other limits when the timeline's range or the source's
    // duration is known, and a longer time needs the limit raised first.
    edit->setMaximumTime(QTime(0, 59, 59));
    edit->setProperty("styleTag", QString());
    edit->setProperty("forceMaxtimeFormat", true);
    return edit;
}

} // namespace

// Call it once per panel, because each call creates a full set of widgets and a widget can hold
// only one top layout.
void Ui_PlayerControlPanel::setupUi(QWidget* panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName("PlayerControlPanel");
    panel->resize(864, 107);
    // The minimum equals the starting width, so the button row is not squeezed below the width it
    // was laid out for.
    panel->setMinimumWidth(864);
    panel->setFocusPolicy(Qt::StrongFocus);
    gridLayout_3 = new QGridLayout(panel);
    gridLayout_3->setObjectName("gridLayout_3");
    gridLayout_3->setSpacing(0);
    gridLayout_3->setContentsMargins(0, 0, 0, 0);
    playerControlPanelBackgound = new QWidget(panel);
    playerControlPanelBackgound->setObjectName("playerControlPanelBackgound");
    // The background paints itself in the palette's window colour. The panel sets its dark palette
    // after setupUi, and child widgets inherit it.
    playerControlPanelBackgound->setAutoFillBackground(true);
    verticalLayout_2 = new QVBoxLayout(playerControlPanelBackgound);
    verticalLayout_2->setObjectName("verticalLayout_2");
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    position = new QHBoxLayout();
    position->setObjectName("position");
    position->setSpacing(3);
    position->setContentsMargins(10, 0, 10, 0);
    position->setSizeConstraint(QLayout::SetMaximumSize);
    ProgressEdit = MakeTimeEdit(playerControlPanelBackgound, "ProgressEdit", Qt::AlignLeft);
    // The edits start out in this row, but the panel's constructor removes both and floats them
    // over the timeline, which leaves the timeline alone in the row.
    position->addWidget(ProgressEdit);
    progressContainer = new QWidget(playerControlPanelBackgound);
    progressContainer->setObjectName("progressContainer");
    verticalLayout = new QVBoxLayout(progressContainer);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    Progress = new ConverterTimeline(progressContainer);
    Progress->setObjectName("Progress");
    Progress->setFocusPolicy(Qt::NoFocus);
    Progress->setPageStep(10);
    // The qualified call sets slider step 30. The timeline's own setValue takes microseconds and,
    // at its initial 1000 us per step, would turn 30 into step 0.
    Progress->QAbstractSlider::setValue(30);
    Progress->setOrientation(Qt::Horizontal);
    verticalLayout->addWidget(Progress);
    position->addWidget(progressContainer);
    TotalEdit = MakeTimeEdit(playerControlPanelBackgound, "TotalEdit", Qt::AlignRight);
    TotalEdit->setKeyboardTracking(false);
    position->addWidget(TotalEdit);
    verticalLayout_2->addLayout(position);

    horizontalLine = new QFrame(playerControlPanelBackgound);
    horizontalLine->setObjectName("horizontalLine");
    horizontalLine->setFrameShape(QFrame::HLine);
    horizontalLine->setFrameShadow(QFrame::Sunken);
    // The height limit reduces the frame to a line one pixel high.
    horizontalLine->setMaximumHeight(1);
    verticalLayout_2->addWidget(horizontalLine);

    controlWidget = new QHBoxLayout();
    controlWidget->setObjectName("controlWidget");
    controlWidget->setSpacing(0);
    controlWidget->setContentsMargins(8, 4, 8, 4);
    Snapshot = new QToolButton(playerControlPanelBackgound);
    SetUpIconButton(Snapshot, "Snapshot", Gui::PlayerIcon::Snapshot, QSize(28, 28), 22);
    Snapshot->setAutoRaise(true);
    // Starts disabled, as there is no picture to take yet; GetSnapshotButton gives access to it
    // for enabling.
    Snapshot->setEnabled(false);
    Snapshot->setFocusPolicy(Qt::ClickFocus);
    controlWidget->addWidget(Snapshot);
    controlWidget->addItem(new QSpacerItem(32, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    volumeControl = new Gui::VolumeControl(playerControlPanelBackgound);
    volumeControl->setObjectName("volumeControl");
    // Equal minimum and maximum fix the width at 150, so the spare width goes to the expanding
    // spacers instead.
    volumeControl->setMinimumWidth(150);
    volumeControl->setMaximumWidth(150);
    volumeControl->setMinimumHeight(26);
    controlWidget->addWidget(volumeControl);
    // This spacer and its twin after the transport buttons share the spare width, so these buttons
    // stay between the left and right groups: about 50 pixels go to each side when the panel grows
    // by 100.
    controlWidget->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    PlayCtrlBlock = new QHBoxLayout();
    PlayCtrlBlock->setObjectName("PlayCtrlBlock");
    PlayCtrlBlock->setSpacing(0);
    PrevFrame = new QPushButton(playerControlPanelBackgound);
    SetUpIconButton(PrevFrame, "PrevFrame", Gui::PlayerIcon::PrevFrame, QSize(32, 28), 20);
    PrevFrame->setFocusPolicy(Qt::NoFocus);
    PrevFrame->setFlat(true);
    PrevFrame->setProperty("actionId", QString("PrevFrame"));
    PrevFrame->setProperty("hotkey", QString());
    PlayCtrlBlock->addWidget(PrevFrame);
    PlayCtrlBlock->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    PlayPause = new QPushButton(playerControlPanelBackgound);
    // Larger than its neighbours, 40 by 36 against 32 by 28, which makes the main control easier
    // to hit.
    SetUpIconButton(PlayPause, "PlayPause", Gui::PlayerIcon::Play, QSize(40, 36), 28);
    PlayPause->setFocusPolicy(Qt::NoFocus);
    PlayPause->setFlat(false);
    // Must agree with the play icon given above. PausePlayback reads this property, and an unset
    // one would count as false, so a frame step would click the button and start playback.
    PlayPause->setProperty("isPlay", true);
    PlayPause->setProperty("actionId", QString("PlayPause"));
    // Stored as a plain property; setting it registers no shortcut by itself.
    PlayPause->setProperty("hotkey", QString("Space"));
    PlayCtrlBlock->addWidget(PlayPause);
    PlayCtrlBlock->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    NextFrame = new QPushButton(playerControlPanelBackgound);
    SetUpIconButton(NextFrame, "NextFrame", Gui::PlayerIcon::NextFrame, QSize(32, 28), 20);
    NextFrame->setFocusPolicy(Qt::NoFocus);
    NextFrame->setFlat(true);
    NextFrame->setProperty("actionId", QString("NextFrame"));
    NextFrame->setProperty("hotkey", QString());
    PlayCtrlBlock->addWidget(NextFrame);
    controlWidget->addLayout(PlayCtrlBlock);
    controlWidget->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // The pages are added in the order of StateWidgetIndex: edit 0, trim 1, empty 2.
    // SwitchControlIndex passes these numbers on directly, so a page inserted or moved here must
    // be matched in the enum.
    stateSwitchWidget = new QStackedWidget(playerControlPanelBackgound);
    stateSwitchWidget->setObjectName("stateSwitchWidget");
    // Created without a parent; addWidget below hands the page to the stack, which then owns it.
    openEditPage = new QWidget();
    openEditPage->setObjectName("openEditPage");
    verticalLayout_4 = new QVBoxLayout(openEditPage);
    verticalLayout_4->setObjectName("verticalLayout_4");
    verticalLayout_4->setSpacing(0);
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    openEditorButton = new QToolButton(openEditPage);
    openEditorButton->setObjectName("openEditorButton");
    openEditorButton->setFixedSize(160, 40);
    verticalLayout_4->addWidget(openEditorButton);
    stateSwitchWidget->addWidget(openEditPage);
    trimControlPage = new QWidget();
    trimControlPage->setObjectName("trimControlPage");
    verticalLayout_3 = new QVBoxLayout(trimControlPage);
    verticalLayout_3->setObjectName("verticalLayout_3");
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    trimControlPanel = new TrimControlPanel(trimControlPage);
    trimControlPanel->setObjectName("trimControlPanel");
    verticalLayout_3->addWidget(trimControlPanel);
    stateSwitchWidget->addWidget(trimControlPage);
    emptyPage = new QWidget();
    emptyPage->setObjectName("emptyPage");
    // The same 160 by 40 as the Edit button. A stack takes its size from the largest of its pages,
    // so the row does not jump when the page changes.
    emptyPage->setMinimumSize(160, 40);
    stateSwitchWidget->addWidget(emptyPage);
    stateSwitchWidget->setCurrentIndex(0);
    controlWidget->addWidget(stateSwitchWidget);
    controlWidget->addItem(new QSpacerItem(32, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    Fullscreen = new QToolButton(playerControlPanelBackgound);
    SetUpIconButton(Fullscreen, "Fullscreen", Gui::PlayerIcon::Fullscreen, QSize(28, 28), 20);
    Fullscreen->setAutoRaise(true);
    // Checkable, so that the button carries an on or off state and a click toggles it.
    Fullscreen->setCheckable(true);
    Fullscreen->setFocusPolicy(Qt::ClickFocus);
    Fullscreen->setProperty("actionId", QString("GoFullscreen"));
    Fullscreen->setProperty("hotkey", QString("Alt+Enter"));
    controlWidget->addWidget(Fullscreen);
    verticalLayout_2->addLayout(controlWidget);

    // The background is the only cell of a grid without margins, so it always fills the panel.
    gridLayout_3->addWidget(playerControlPanelBackgound, 0, 0);
    // Comes last because it writes to widgets from all the rows above.
    retranslateUi(panel);
}

// Also run by the panel's changeEvent when the language changes, so it only sets texts and
// properties and creates nothing.
void Ui_PlayerControlPanel::retranslateUi(QWidget* panel)
{
    panel->setWindowTitle(tr("WindowedControlPanel"));
    // From short to long. The longer formats carry the hours: 1:15:05 would read 15:05 in the
    // first one.
    const QStringList editFormats = {"mm:ss", "h:mm:ss", "hh:mm:ss"};
    for (Gui::TimeEdit* edit : {ProgressEdit, TotalEdit}) {
        edit->setDisplayFormat(tr("mm:ss"));
        edit->setProperty("displayFormatList", editFormats);
    }
    Progress->setProperty("displayFormatList", QStringList{"mm:ss", "h:mm:ss", "hh:mm;ss"});
    horizontalLine->setProperty("type", QString("PlaybackControlPanel:horizontal"));
    horizontalLine->setProperty("styleTag", QString("horizontalSeparator"));
    Snapshot->setToolTip(tr("Take a Snapshot"));
    volumeControl->setToolTip(tr("Volume level"));
    PrevFrame->setToolTip(tr("Previous frame"));
    PlayPause->setToolTip(tr("Play / Pause"));
    NextFrame->setToolTip(tr("Next frame"));
    Fullscreen->setToolTip(tr("Fullscreen"));
    PrevFrame->setProperty("name", tr("Previous frame"));
    PlayPause->setProperty("name", tr("Play/Pause"));
    NextFrame->setProperty("name", tr("Next frame"));
    Fullscreen->setProperty("name", tr("Go FullScreen"));
    // The list's type is spelled out because tool buttons and push buttons have no common pointer
    // type the compiler could deduce. The texts stay empty as these buttons show icons; their
    // wording is in the tool tips.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Snapshot, PrevFrame, PlayPause, NextFrame, Fullscreen})
        b->setText(QString());
    openEditorButton->setText(tr("Edit"));
}

} // namespace Brenic
