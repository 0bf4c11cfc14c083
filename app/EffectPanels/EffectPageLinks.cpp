// Each page's link to the effect controller: the controller's settings of the active effect come
// in, the page's edits go out, both directly on the GUI thread; the controller answers an edit
// within the page's emission.
#include "Effect/EffectController.h"
#include "EffectPanels/AdjustAudioSettingsWidget.h"
#include "EffectPanels/AdjustVideoSettingsWidget.h"
#include "EffectPanels/CropSettingsWidget.h"
#include "EffectPanels/RotateSettingsWidget.h"
#include "EffectPanels/StabilizerSettingsWidget.h"

namespace Brenic {

namespace {

template <class Page>
void LinkPage(Page* page, EffectController* controller)
{
    if (!controller)
        return;
    QObject::connect(controller, &EffectController::EffectSettingsChanged, page, &Page::OnEffectSettingsChanged);
    QObject::connect(page, &Page::ChangeEffectSettings, controller, &EffectController::ChangeEffectSettings);
}

} // namespace

void RotateSettingsWidget::setEffectController(EffectController* controller)
{
    LinkPage(this, controller);
}

void AdjustVideoSettingsWidget::setEffectController(EffectController* controller)
{
    LinkPage(this, controller);
}

void AdjustAudioSettingsWidget::setEffectController(EffectController* controller)
{
    LinkPage(this, controller);
}

void CropSettingsWidget::setEffectController(EffectController* controller)
{
    LinkPage(this, controller);
    if (controller)
        connect(controller, &EffectController::PlayingItemResolutionChanged, this, &CropSettingsWidget::OnVideoResolutionChanged);
}

void StabilizerSettingsWidget::setEffectController(EffectController* controller)
{
    LinkPage(this, controller);
}

} // namespace Brenic
