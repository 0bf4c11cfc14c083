#include "EffectPanels/EffectsWidget.h"

#include "Application/ThemeScopes.h"
#include "EffectPanels/AdjustAudioSettingsWidget.h"
#include "EffectPanels/AdjustVideoSettingsWidget.h"
#include "EffectPanels/CropSettingsWidget.h"
#include "EffectPanels/EffectIcons.h"
#include "EffectPanels/RotateSettingsWidget.h"
#include "EffectPanels/StabilizerSettingsWidget.h"
#include "EffectPanels/SubtitlesSettingsWidget.h"
#include "EffectPanels/TrimSettingsWidget.h"
#include "EffectPanels/WatermarkWidget.h"
#include "framework/ILookAndFeelManager.h"
#include "ui_EffectsWidget.h"

#include <QEvent>
#include <QSignalBlocker>

namespace Brenic {

EffectsWidget::EffectsWidget(QWidget* parent) : QWidget(parent), m_ui(new Ui_EffectsWidget)
{
    // The panel's own rules before its children exist: each child then takes its style once, as it
    // is made, where a sheet set afterwards would style every child made so far a second time.
    App::ApplyThemeScope(*this, ThemeScopes::EffectsPanel);
    m_ui->setupUi(this);
    m_ui->appliedEffectIcon->setPixmap(EffectIcons::MakePixmap(EffectIcons::Kind::Applied, 18));

    QStackedWidget* stack = m_ui->effectSettingsStackedWidget;
    // Each page's index is where the stack holds the page, whatever order the form gives them.
    const int watermark = stack->indexOf(m_ui->watermarkPage);
    m_pages = {{GUI_EFFECT_ROTATE, stack->indexOf(m_ui->rotatePage)},
               {GUI_EFFECT_WATERMARK, watermark},
               {GUI_EFFECT_CAPTIONS, watermark},
               {GUI_EFFECT_ADJUST_COLORS, stack->indexOf(m_ui->adjustVideoPage)},
               {GUI_EFFECT_ADJUST_AUDIO, stack->indexOf(m_ui->adjustAudioPage)},
               {GUI_EFFECT_CROP, stack->indexOf(m_ui->cropPage)},
               {GUI_EFFECT_STABILIZER, stack->indexOf(m_ui->stabilizerPage)},
               {GUI_EFFECT_TRIM, stack->indexOf(m_ui->trimPage)},
               {GUI_EFFECT_SUBTITLES, stack->indexOf(m_ui->subtitlesPage)}};

    connect(m_ui->applyToAllCheckBox, &QCheckBox::toggled, this, &EffectsWidget::ApplyToAllWasTriggered);
    SubtitlesSettingsWidget* subtitles = m_ui->effectSubtitlesWidget;
    connect(subtitles, &SubtitlesSettingsWidget::currentIndexChangedForItem, this,
            &EffectsWidget::SubtitlesIndexChangedForItem);
    connect(subtitles, &SubtitlesSettingsWidget::encodingChangedForItem, this, &EffectsWidget::EncodingChangedForItem);
    connect(subtitles, &SubtitlesSettingsWidget::requestDataUpdateForItem, this,
            &EffectsWidget::SubtitlesUpdateRequestedForItem);
    stack->setCurrentIndex(0);
}

EffectsWidget::~EffectsWidget()
{
    delete m_ui;
}

QAbstractButton* EffectsWidget::GetActionResetEffect() const { return m_ui->effectResetButton; }
QAbstractButton* EffectsWidget::GetActionApplyEffect() const { return m_ui->effectApplyButton; }
QAbstractButton* EffectsWidget::GetActionDone() const { return m_ui->doneButton; }
RotateSettingsWidget* EffectsWidget::GetRotateSettingsWidget() const { return m_ui->effectRotateSettingsWidget; }
WatermarkWidget* EffectsWidget::GetWatermarkWidget() const { return m_ui->effectWatermarkWidget; }
AdjustVideoSettingsWidget* EffectsWidget::GetAdjustVideoSettingsWidget() const { return m_ui->effectAdjustVideoSettingsWidget; }
AdjustAudioSettingsWidget* EffectsWidget::GetAdjustAudioSettingsWidget() const { return m_ui->effectAdjustAudioSettingsWidget; }
CropSettingsWidget* EffectsWidget::GetCropSettingsWidget() const { return m_ui->effectCropSettingsWidget; }
StabilizerSettingsWidget* EffectsWidget::GetStabilizerSettingsWidget() const { return m_ui->effectStabilizerSettingsWidget; }
TrimSettingsWidget* EffectsWidget::GetTrimSettingsWidget() const { return m_ui->effectTrimWidget; }
SubtitlesSettingsWidget* EffectsWidget::GetSubtitlesSettingsWidget() const { return m_ui->effectSubtitlesWidget; }

int EffectsWidget::PageIndex(const GUIEffectId& effectId) const
{
    const auto it = m_pages.find(effectId);
    return it == m_pages.end() ? 0 : it->second;
}

int EffectsWidget::CurrentPageIndex() const
{
    return m_ui->effectSettingsStackedWidget->currentIndex();
}

void EffectsWidget::ShowEffectSettings(const GUIEffectId& effectId)
{
    m_ui->effectSettingsStackedWidget->setCurrentIndex(PageIndex(effectId));
}

void EffectsWidget::UpdateApplyControl(bool enabled)
{
    m_ui->effectApplyButton->setEnabled(enabled);
}

void EffectsWidget::UpdateResetControl(bool enabled)
{
    m_ui->effectResetButton->setEnabled(enabled);
}

void EffectsWidget::UpdateLabelState(bool visible)
{
    m_ui->appliedEffectLabel->setVisible(visible);
    m_ui->appliedEffectIcon->setVisible(visible);
}

void EffectsWidget::ToggleApplyToAllVisibility(bool visible)
{
    m_ui->applyToAllCheckBox->setVisible(visible);
}

namespace {

// Runs a change of the subtitles page with its signals blocked, and gives them back their former
// state also when the change throws.
template <class Change>
void WithSignalsBlocked(QObject* page, Change change)
{
    const QSignalBlocker blocker(page);
    change();
}

} // namespace

void EffectsWidget::OnSubtitlesListClearRequested()
{
    WithSignalsBlocked(m_ui->effectSubtitlesWidget, [this] { m_ui->effectSubtitlesWidget->Clear(); });
}

void EffectsWidget::OnGotSubtitlesList(const QStringList& list)
{
    WithSignalsBlocked(m_ui->effectSubtitlesWidget, [&] { m_ui->effectSubtitlesWidget->AddItems(list); });
}

void EffectsWidget::OnSubtitlesIndexSelected(int index)
{
    WithSignalsBlocked(m_ui->effectSubtitlesWidget, [&] { m_ui->effectSubtitlesWidget->SetCurrentIndex(index); });
}

void EffectsWidget::OnEncodingSelected(const QString& encoding)
{
    WithSignalsBlocked(m_ui->effectSubtitlesWidget, [&] { m_ui->effectSubtitlesWidget->SetCurrentEncoding(encoding); });
}

void EffectsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

} // namespace Brenic
