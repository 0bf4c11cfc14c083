// The widgets of the player window, built in code: the effects tool bar across the top, the player
// stack with the preview label, a separator and the control panel under it on the left, and the
// effect settings pages in a fixed-width column on the right. The pages are made apart from the
// rest (setupEffectPages, after setupUi), the last widgets of the window, as if setupUi made them.
#pragma once

#include <QCoreApplication>

class QFrame;
class QGridLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace Brenic {

class EffectsToolBar;
class EffectsWidget;
class PlayerControlPanel;

class Ui_PlayerWidget {
    Q_DECLARE_TR_FUNCTIONS(PlayerWidget)
public:
    // The width of the effect settings column.
    static constexpr int EFFECTS_PANEL_WIDTH = 303;

    QGridLayout* gridLayout;
    EffectsToolBar* effectsToolBar;
    QVBoxLayout* verticalLayout;
    QWidget* playerBackground;
    QGridLayout* gridLayout_2;
    QStackedWidget* playerStackedWidget;
    QWidget* playerAudioWidget;
    QWidget* playerVideoWidget;
    QLabel* playerPreviewLabel;
    QFrame* horizontalLine;
    PlayerControlPanel* playerPlaybackControlPanel;
    QWidget* effectsEditPanel;
    QVBoxLayout* verticalLayout_2;
    EffectsWidget* effectsWidget = nullptr;

    void setupUi(QWidget* window);
    // Makes the effect settings pages in their column; nothing when they exist.
    void setupEffectPages();
    void retranslateUi(QWidget* window);
};

} // namespace Brenic
