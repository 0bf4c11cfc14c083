/*
 * Builds the player window's widget tree in code and fills in its texts. setupUi has to come
 * first: it creates the grid, the stack, the preview label, the separator and the control panel,
 * and leaves the settings column with an empty layout. setupEffectPages later puts the one
 * remaining widget into that layout, so it depends on pointers that setupUi sets. retranslateUi
 * runs near the end of setupUi and touches only widgets made there, so it can be called again for
 * new texts whether or not the pages exist.
 */
#include "PlayerWindow/PlayerWidgetForm.h"

#include "EffectPanels/EffectsToolBar.h"
#include "EffectPanels/EffectsWidget.h"
#include "Player/PlayerControlPanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace Brenic {

void Ui_PlayerWidget::setupUi(QWidget* window)
{
    // A name the caller has already given the window is kept.
    if (window->objectName().isEmpty())
        window->setObjectName("PlayerWidget");
    window->resize(1100, 680);
    window->setMinimumSize(1100, 680);

    gridLayout = new QGridLayout(window);
    gridLayout->setObjectName("gridLayout");
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    // Row 0, one row high and two columns wide, so the bar spans both the player column and the
    // settings column.
    effectsToolBar = new EffectsToolBar(window);
    effectsToolBar->setObjectName("effectsToolBar");
    gridLayout->addWidget(effectsToolBar, 0, 0, 1, 2);

    // Made without a parent; the addLayout call further down hands it to the grid. The widgets
    // placed in it are given the window as parent themselves.
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(0);

    playerBackground = new QWidget(window);
    playerBackground->setObjectName("playerBackground");
    playerBackground->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    playerBackground->setStyleSheet(QString());
    gridLayout_2 = new QGridLayout(playerBackground);
    gridLayout_2->setObjectName("gridLayout_2");
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    playerStackedWidget = new QStackedWidget(playerBackground);
    playerStackedWidget->setObjectName("playerStackedWidget");
    playerStackedWidget->setMinimumWidth(614);
    // The pages need no parent here, as addWidget gives them to the stack. The order of the calls
    // fixes the indexes: audio 0, video 1.
    playerAudioWidget = new QWidget();
    playerAudioWidget->setObjectName("playerAudioWidget");
    playerStackedWidget->addWidget(playerAudioWidget);
    playerVideoWidget = new QWidget();
    playerVideoWidget->setObjectName("playerVideoWidget");
    playerStackedWidget->addWidget(playerVideoWidget);
    gridLayout_2->addWidget(playerStackedWidget, 0, 0, 1, 1);
    verticalLayout->addWidget(playerBackground);

    playerPreviewLabel = new QLabel(window);
    playerPreviewLabel->setObjectName("playerPreviewLabel");
    playerPreviewLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    playerPreviewLabel->setFixedHeight(33);
    playerPreviewLabel->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(playerPreviewLabel);

    horizontalLine = new QFrame(window);
    horizontalLine->setObjectName("horizontalLine");
    horizontalLine->setFrameShape(QFrame::HLine);
    horizontalLine->setFrameShadow(QFrame::Sunken);
    horizontalLine->setMaximumHeight(1);
    verticalLayout->addWidget(horizontalLine);

    playerPlaybackControlPanel = new PlayerControlPanel(window);
    playerPlaybackControlPanel->setObjectName("playerPlaybackControlPanel");
    playerPlaybackControlPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    playerPlaybackControlPanel->setMinimumSize(614, 102);
    playerPlaybackControlPanel->setFixedHeight(102);
    verticalLayout->addWidget(playerPlaybackControlPanel);

    gridLayout->addLayout(verticalLayout, 1, 0, 1, 1);

    effectsEditPanel = new QWidget(window);
    effectsEditPanel->setObjectName("effectsEditPanel");
    effectsEditPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // This column cannot grow, so extra width goes to the player: in a window 1100 wide it gets
    // 1100 - 303 = 797, above its minimum of 614.
    effectsEditPanel->setFixedWidth(EFFECTS_PANEL_WIDTH);
    verticalLayout_2 = new QVBoxLayout(effectsEditPanel);
    verticalLayout_2->setObjectName("verticalLayout_2");
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(effectsEditPanel, 1, 1, 1, 1);

    // Must follow the creation of the label and the line, which it dereferences.
    retranslateUi(window);
    // Starts on the video page; the stack would otherwise show the page added first, the audio
    // one.
    playerStackedWidget->setCurrentIndex(1);
}

void Ui_PlayerWidget::setupEffectPages()
{
    if (effectsWidget)
        return;
    effectsWidget = new EffectsWidget(effectsEditPanel);
    effectsWidget->setObjectName("effectsWidget");
    effectsWidget->setEnabled(true);
    effectsWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    verticalLayout_2->addWidget(effectsWidget);
}

void Ui_PlayerWidget::retranslateUi(QWidget* window)
{
    window->setWindowTitle(tr("PlayerWidget"));
    playerPreviewLabel->setText(tr("This is a preview of the output file after conversion"));
    // Fixed property values rather than texts, so they do not go through tr.
    horizontalLine->setProperty("type", QString("PlaybackControlPanel:horizontal"));
    horizontalLine->setProperty("styleTag", QString("horizontalSeparator"));
}

} // namespace Brenic
