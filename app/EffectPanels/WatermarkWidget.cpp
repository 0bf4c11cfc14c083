/*
 * Keeps three things in step: the stacked page showing, the two checkable buttons, and the effect
 * the controller is asked to activate. A button click goes through ShowTab to the stacked widget,
 * whose change signal runs UpdateActiveEffect, which emits one of two signals. These are wired to
 * the controller in setEffectController, so the first tab choice, made in the constructor, reaches
 * no controller.
 */
#include "EffectPanels/WatermarkWidget.h"

#include "Effect/EffectController.h"
#include "EffectPanels/CaptionsSettingsWidget.h"
#include "EffectPanels/WatermarkSettingsWidget.h"

#include "ui_WatermarkWidget.h"

#include <QEvent>

namespace Brenic {

namespace {
constexpr int ImageTab = 0;
constexpr int CaptionsTab = 1;
} // namespace

WatermarkWidget::WatermarkWidget(QWidget* parent) : QWidget(parent), ui(new Ui_WatermarkWidget)
{
    ui->setupUi(this);
    connect(ui->stackedWidget, &QStackedWidget::currentChanged, this, &WatermarkWidget::UpdateActiveEffect);
    connect(ui->image, &QToolButton::clicked, this, [this] { ShowTab(ImageTab); });
    connect(ui->captions, &QToolButton::clicked, this, [this] { ShowTab(CaptionsTab); });
    ShowTab(CaptionsTab);
}

WatermarkWidget::~WatermarkWidget()
{
    delete ui;
}

WatermarkSettingsWidget* WatermarkWidget::GetWatermarkSettingsWidget() const
{
    return ui->ImageWatermark;
}

CaptionsSettingsWidget* WatermarkWidget::GetCaptionsSettingsWidget() const
{
    return ui->Captions;
}

void WatermarkWidget::setEffectController(EffectController* controller)
{
    // Connecting requests nothing by itself; the next request follows a tab change or a direct
    // call of UpdateActiveEffect.
    connect(this, &WatermarkWidget::ImageWatermarkActivated, controller, &EffectController::ActivateWatermark);
    connect(this, &WatermarkWidget::CaptionsActivated, controller, &EffectController::ActivateCaptions);
    ui->ImageWatermark->setEffectController(controller);
    ui->Captions->setEffectController(controller);
}

void WatermarkWidget::ShowTab(int index)
{
    // Setting the index already showing emits no change signal, so such a click only restores the
    // check marks.
    ui->stackedWidget->setCurrentIndex(index);
    // A click on the tab showing unchecks its (checkable) button: both follow the tab again.
    ui->image->setChecked(index == ImageTab);
    ui->captions->setChecked(index == CaptionsTab);
}

void WatermarkWidget::UpdateActiveEffect()
{
    // Every index other than 0 counts as captions, including the -1 of an empty stack.
    if (ui->stackedWidget->currentIndex() != ImageTab)
        emit CaptionsActivated();
    else
        emit ImageWatermarkActivated();
}

void WatermarkWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

} // namespace Brenic
