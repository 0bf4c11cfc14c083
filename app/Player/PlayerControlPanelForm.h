// The widgets of the player's control panel, built in code: the position row (elapsed time,
// timeline, total time), a separator and the control row (snapshot, volume, the transport
// buttons, the state pages and the full-screen button).
#pragma once

#include <QCoreApplication>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace Brenic {

namespace Gui {
class TimeEdit;
class VolumeControl;
}
class ConverterTimeline;
class TrimControlPanel;

class Ui_PlayerControlPanel {
    Q_DECLARE_TR_FUNCTIONS(PlayerControlPanel)
public:
    QGridLayout* gridLayout_3;
    QWidget* playerControlPanelBackgound;
    QVBoxLayout* verticalLayout_2;
    QHBoxLayout* position;
    Gui::TimeEdit* ProgressEdit;
    QWidget* progressContainer;
    QVBoxLayout* verticalLayout;
    ConverterTimeline* Progress;
    Gui::TimeEdit* TotalEdit;
    QFrame* horizontalLine;
    QHBoxLayout* controlWidget;
    QToolButton* Snapshot;
    Gui::VolumeControl* volumeControl;
    QHBoxLayout* PlayCtrlBlock;
    QPushButton* PrevFrame;
    QPushButton* PlayPause;
    QPushButton* NextFrame;
    QStackedWidget* stateSwitchWidget;
    QWidget* openEditPage;
    QVBoxLayout* verticalLayout_4;
    QToolButton* openEditorButton;
    QWidget* trimControlPage;
    QVBoxLayout* verticalLayout_3;
    TrimControlPanel* trimControlPanel;
    QWidget* emptyPage;
    QToolButton* Fullscreen;

    void setupUi(QWidget* panel);
    void retranslateUi(QWidget* panel);
};

} // namespace Brenic
