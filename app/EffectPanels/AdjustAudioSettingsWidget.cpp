/*
 * Shows the volume, normalisation and noise-gate settings and turns the user's changes into effect
 * settings. The sliders hold the numbers: a spin box feeds its slider, and the slider's change
 * both sends the settings and is written back to the box. Incoming settings go through
 * OnEffectSettingsChanged to the two Change methods, which set the widgets with signals blocked,
 * so that loading does not send the settings out again.
 */
#include "EffectPanels/AdjustAudioSettingsWidget.h"

#include "Application/Constants.h"
#include "Effect/EffectItemAdjustAudio.h"
#include "EffectPanels/EffectIcons.h"
#include "proc/FilterClassIds.h"
#include "proc/FilterSettings.h"
#include "ui_AdjustAudioSettingsWidget.h"
#include "widgets/WidgetStyle.h"

#include <QEvent>
#include <QPushButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace Brenic {

AdjustAudioSettingsWidget::AdjustAudioSettingsWidget(QWidget* parent)
    : QWidget(parent), m_ui(new Ui_AdjustAudioSettingsWidget)
{
    m_ui->setupUi(this);
    QFont title = m_ui->titleLabel->font();
    title.setPointSizeF(title.pointSizeF() * 1.25);
    m_ui->titleLabel->setFont(title);
    m_ui->tooltipButton->setIcon(EffectIcons::Make(EffectIcons::Kind::Hint, 16));
    m_ui->tooltipButton->setIconSize(QSize(16, 16));
    m_ui->tooltipButton->setFixedSize(22, 22);
    m_ui->lowVolumeIconLabel->setPixmap(EffectIcons::MakePixmap(EffectIcons::Kind::Warning, 20));
    m_ui->lowVolumeWarningWidget->hide();
    Util::RemoveMacFocusBorder(m_ui->volumeSpinBox);
    Util::RemoveMacFocusBorder(m_ui->noiseLevelSpinBox);
    // These start states are set before the connections below, so they send no settings.
    m_ui->removeNoiseCheckBox->setChecked(false);
    m_ui->noiseLevelSlider->setEnabled(false);
    m_ui->noiseLevelSpinBox->setEnabled(false);

    connect(m_ui->volumeSlider, &QSlider::valueChanged, this, &AdjustAudioSettingsWidget::VolumeParametersChanged);
    connect(m_ui->normalizeVolumeCheckBox, &QCheckBox::stateChanged, this, &AdjustAudioSettingsWidget::VolumeParametersChanged);
    connect(m_ui->volumeSlider, &QSlider::valueChanged, this, &AdjustAudioSettingsWidget::setVolumeValueEdit);
    connect(m_ui->noiseLevelSlider, &QSlider::valueChanged, this, &AdjustAudioSettingsWidget::NoiseParametersChanged);
    connect(m_ui->removeNoiseCheckBox, &QCheckBox::stateChanged, this, &AdjustAudioSettingsWidget::NoiseParametersChanged);
    connect(m_ui->noiseLevelSlider, &QSlider::valueChanged, this, &AdjustAudioSettingsWidget::setNoiseValueEdit);
    // A typed number goes out by way of the slider. Connecting the boxes to the sending slots as
    // well would send it twice.
    connect(m_ui->volumeSpinBox, qOverload<int>(&QSpinBox::valueChanged), m_ui->volumeSlider, &QSlider::setValue);
    connect(m_ui->noiseLevelSpinBox, qOverload<int>(&QSpinBox::valueChanged), m_ui->noiseLevelSlider, &QSlider::setValue);
    connect(m_ui->volumeSpinBox, &QSpinBox::editingFinished, this, &AdjustAudioSettingsWidget::ClearFocus);
    connect(m_ui->noiseLevelSpinBox, &QSpinBox::editingFinished, this, &AdjustAudioSettingsWidget::ClearFocus);
    QPushButton* tip = m_ui->tooltipButton;
    connect(tip, &QPushButton::clicked, tip, [tip] { QToolTip::showText(tip->mapToGlobal(QPoint(0, 0)), tip->toolTip(), tip); });
}

AdjustAudioSettingsWidget::~AdjustAudioSettingsWidget()
{
    // Frees just the struct of pointers; the widgets are children of this page and Qt deletes
    // them.
    delete m_ui;
}

// blockSignals sets a flag and does not count: passing false unblocks the descendants even if some
// were blocked before. Pairs of calls must therefore not be nested.
void AdjustAudioSettingsWidget::SetDescendantsBlocked(bool blocked)
{
    for (QWidget* w : findChildren<QWidget*>())
        w->blockSignals(blocked);
}

void AdjustAudioSettingsWidget::OnEffectSettingsChanged(const Core::Property& prop)
{
    if (prop.GetName() != GUI_EFFECT_ADJUST_AUDIO)
        return;
    ChangeVolumeValues(prop);
    ChangeNoiseValues(prop);
}

void AdjustAudioSettingsWidget::SetLowVolumeItem(bool low)
{
    lowVolume = low;
}

// Acts on the box that sent the signal, which would otherwise keep the keyboard focus after Enter.
// Called directly, with no sender, it does nothing.
void AdjustAudioSettingsWidget::ClearFocus()
{
    if (auto* w = qobject_cast<QWidget*>(sender()))
        w->clearFocus();
}

// Reads both widgets instead of a signal argument, so the slider and the check box can share it
// and the part holds both values. The volume is stored as a 64-bit integer to match the GetInt64
// in ChangeVolumeValues.
void AdjustAudioSettingsWidget::VolumeParametersChanged()
{
    Core::Property volume(Proc::IFilterAudioVolume::CLASS_ID);
    volume.SetChildT(Proc::IFilterAudioVolume::VOLUME_VALUE, (long long)m_ui->volumeSlider->value());
    volume.SetChildT(Proc::IFilterAudioVolume::NORMALIZE_MODE, m_ui->normalizeVolumeCheckBox->isChecked());
    Core::Property settings(GUI_EFFECT_ADJUST_AUDIO);
    settings.Add(volume);
    emit ChangeEffectSettings(settings);
}

// Ticking the box also makes the level editable here. The level is sent even while the gate is
// off, so the tree still carries it when the gate is switched on again.
void AdjustAudioSettingsWidget::NoiseParametersChanged()
{
    const bool enabled = m_ui->removeNoiseCheckBox->isChecked();
    m_ui->noiseLevelSlider->setEnabled(enabled);
    m_ui->noiseLevelSpinBox->setEnabled(enabled);
    Core::Property gate(Proc::SettingsAudioNoiseGate::CLASS_ID);
    gate.SetChildT(EffectItemAdjustAudio::THRESHOLD, double(m_ui->noiseLevelSlider->value()));
    gate.SetChildT(EffectItemAdjustAudio::NOISE_GATE_ENABLED, enabled);
    Core::Property settings(GUI_EFFECT_ADJUST_AUDIO);
    settings.Add(gate);
    emit ChangeEffectSettings(settings);
}

void AdjustAudioSettingsWidget::setVolumeValueEdit(int val)
{
    // Blocked so that the box does not set the slider in turn; afterwards the former state is put
    // back.
    const bool former = m_ui->volumeSpinBox->blockSignals(true);
    m_ui->volumeSpinBox->setValue(val);
    m_ui->volumeSpinBox->blockSignals(former);
}

void AdjustAudioSettingsWidget::setNoiseValueEdit(int val)
{
    const bool former = m_ui->noiseLevelSpinBox->blockSignals(true);
    m_ui->noiseLevelSpinBox->setValue(val);
    m_ui->noiseLevelSpinBox->blockSignals(former);
}

// An empty tree shows volume 0 without normalisation. If the volume part is there but lacks one of
// its values, that value falls back to the same default.
void AdjustAudioSettingsWidget::ChangeVolumeValues(const Core::Property& settings)
{
    int volume = 0;
    bool normalize = false;
    if (!settings.IsEmpty()) {
        // A tree without the volume part (the controller always sends it) keeps what is shown.
        const Core::Property* part = settings.FindChild(Proc::IFilterAudioVolume::CLASS_ID);
        if (!part)
            return;
        if (const Core::Property* v = part->FindChild(Proc::IFilterAudioVolume::VOLUME_VALUE))
            volume = int(v->GetInt64());
        if (const Core::Property* n = part->FindChild(Proc::IFilterAudioVolume::NORMALIZE_MODE))
            normalize = n->GetBool();
    }
    SetDescendantsBlocked(true);
    m_ui->volumeSlider->setValue(volume);
    m_ui->volumeSpinBox->setValue(volume);
    m_ui->normalizeVolumeCheckBox->setChecked(normalize);
    // A quiet input with normalisation off shows the warning. VolumeParametersChanged does not
    // touch it, so it changes when settings are loaded.
    m_ui->lowVolumeWarningWidget->setVisible(lowVolume && !normalize);
    SetDescendantsBlocked(false);
}

// A missing noise-gate part is not skipped as a missing volume part is: the defaults are shown.
// The threshold is limited before the cast because converting a double outside the range of int is
// undefined. So -35.7 gives -35 and 5000 gives 1000, which the slider then fits into its own
// range; an infinite value gives the default level.
void AdjustAudioSettingsWidget::ChangeNoiseValues(const Core::Property& settings)
{
    double threshold = EffectItemAdjustAudio::DEFAULT_NOISE_LEVEL;
    bool enabled = EffectItemAdjustAudio::DEFAULT_NOISE_ENABLED;
    if (!settings.IsEmpty()) {
        if (const Core::Property* gate = settings.FindChild(Proc::SettingsAudioNoiseGate::CLASS_ID)) {
            if (const Core::Property* t = gate->FindChild(EffectItemAdjustAudio::THRESHOLD))
                threshold = t->GetDouble();
            if (const Core::Property* e = gate->FindChild(EffectItemAdjustAudio::NOISE_GATE_ENABLED))
                enabled = e->GetBool();
        }
    }
    SetDescendantsBlocked(true);
    // Toward zero; a stored value that is not a number shows the default level.
    const int level = std::isfinite(threshold) ? int(std::clamp(threshold, -1000.0, 1000.0))
                                               : int(EffectItemAdjustAudio::DEFAULT_NOISE_LEVEL);
    m_ui->noiseLevelSlider->setValue(level);
    m_ui->noiseLevelSpinBox->setValue(level);
    // The check box's signal is blocked, so NoiseParametersChanged does not run and the level
    // widgets have to be switched here.
    m_ui->noiseLevelSlider->setEnabled(enabled);
    m_ui->noiseLevelSpinBox->setEnabled(enabled);
    m_ui->removeNoiseCheckBox->setChecked(enabled);
    SetDescendantsBlocked(false);
}

void AdjustAudioSettingsWidget::changeEvent(QEvent* event)
{
    // Sets the form's texts again in the new language; the base class still has to receive the
    // event.
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

} // namespace Brenic
