/*
 * Shows the colour and denoise settings of the video and turns the user's changes into effect
 * settings, converting between widget numbers and stored values. A colour edit runs
 * parametersChanged, which builds the full settings from the widgets, loads them back into the
 * page and emits them; a denoise edit emits the denoise part alone. Loading blocks the widgets'
 * signals, without which setting a slider would start the next edit.
 */
#include "EffectPanels/AdjustVideoSettingsWidget.h"

#include "Application/Constants.h"
#include "Effect/EffectItemAdjust.h"
#include "EffectPanels/EffectIcons.h"
#include "ui_AdjustVideoSettingsWidget.h"
#include "widgets/WidgetStyle.h"

#include <QEvent>
#include <QToolTip>

namespace Brenic {

namespace AdjustVideoConversions {

// The slider's -180 to 180 becomes an angle from 0 to 359: -90 is stored as 270. The end -180
// needs its own case, because -180 + 360 is 180, which HueFromSettings reads as +180 and the
// slider would jump to its other end. Stored as 181 it comes back as -179.
int HueToSettings(int value)
{
    if (value >= 0)
        return value;
    if (value == -180)
        return 181;
    return value + 360;
}

int HueFromSettings(int hue)
{
    return hue <= 180 ? hue : hue - 360;
}

// Turns per cent around zero into a factor around one: -100 gives 0.0, 0 gives 1.0 and 50 gives
// 1.5.
double SaturationToSettings(int value)
{
    return value / 100.0 + 1.0;
}

// The added 0.1 makes up for binary rounding before the cut to int. For 15 the factor is 1.15, and
// 1.15 * 100 comes out just below 115; without the addition the result would be 14.
int SaturationFromSettings(double saturation)
{
    return int(saturation * 100.0 + 0.1) - 100;
}

// One slider number sets four strengths in fixed proportion: 40 gives x = 4, so luma 4 spatial and
// 6 temporal, chroma 3 spatial and 4.5 temporal.
Proc::SettingsEffectDenoiseChromaLuma DenoiseFromNoise(int value)
{
    const double x = value / 10.0;
    Proc::SettingsEffectDenoiseChromaLuma d;
    d.lumaSpatial = x;
    d.chromaSpatial = 0.75 * x;
    d.lumaTemporal = 1.5 * x;
    d.chromaTemporal = 1.125 * x;
    return d;
}

// Reads back just the spatial luma strength, the one stored without a factor. Settings whose other
// strengths are in a different proportion show the same number, and the next denoise edit replaces
// them with the fixed proportion.
int NoiseFromDenoise(const Proc::SettingsEffectDenoiseChromaLuma& denoise)
{
    return int(denoise.lumaSpatial * 10.0);
}

} // namespace AdjustVideoConversions

using namespace AdjustVideoConversions;

AdjustVideoSettingsWidget::AdjustVideoSettingsWidget(QWidget* parent)
    : QWidget(parent), m_ui(new Ui_AdjustVideoSettingsWidget)
{
    m_ui->setupUi(this);
    QFont title = m_ui->titleLabel->font();
    title.setPointSizeF(title.pointSizeF() * 1.25);
    m_ui->titleLabel->setFont(title);
    for (QToolButton* tip : {m_ui->tooltip, m_ui->denoiseTooltip}) {
        tip->setIcon(EffectIcons::Make(EffectIcons::Kind::Hint, 16));
        tip->setIconSize(QSize(16, 16));
    }

    const std::pair<QSlider*, QSpinBox*> rows[] = {{m_ui->brightnessSlider, m_ui->brightnessValueEdit},
                                                   {m_ui->contrastSlider, m_ui->contrastValueEdit},
                                                   {m_ui->hueSlider, m_ui->hueValueEdit},
                                                   {m_ui->saturationSlider, m_ui->saturationValueEdit}};
    // A spin box changes its slider, and the slider alone starts parametersChanged. The way back
    // to the box is ChangeAdjustValues, so no slider-to-box connection is made here.
    for (const auto& [slider, box] : rows) {
        slider->setFocusPolicy(Qt::StrongFocus);
        Util::RemoveMacFocusBorder(box);
        connect(box, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
        connect(slider, &QSlider::valueChanged, this, &AdjustVideoSettingsWidget::parametersChanged);
    }
    Util::RemoveMacFocusBorder(m_ui->noiseSpin);
    connect(m_ui->noiseSpin, qOverload<int>(&QSpinBox::valueChanged), m_ui->noiseSlider, &QSlider::setValue);
    for (QCheckBox* box : {m_ui->autoContrastCheckBox, m_ui->magicEnhanceCheckBox, m_ui->autoWhiteBalanceCheckBox})
        connect(box, &QCheckBox::stateChanged, this, &AdjustVideoSettingsWidget::parametersChanged);
    connect(m_ui->noiseSlider, &QSlider::valueChanged, this, &AdjustVideoSettingsWidget::DenoiseParametrsChanged);
    connect(m_ui->denoiseCheckBox, &QCheckBox::stateChanged, this, &AdjustVideoSettingsWidget::DenoiseParametrsChanged);
    for (QToolButton* tip : {m_ui->tooltip, m_ui->denoiseTooltip})
        connect(tip, &QToolButton::clicked, tip, [tip] { QToolTip::showText(tip->mapToGlobal(QPoint(0, 0)), tip->toolTip(), tip); });
}

AdjustVideoSettingsWidget::~AdjustVideoSettingsWidget()
{
    delete m_ui;
}

// Ends with signals on for the descendants it finds, whatever their state before, so it must not
// be used inside another block that has to last.
void AdjustVideoSettingsWidget::SetDescendantsBlocked(bool blocked)
{
    for (QWidget* w : findChildren<QWidget*>())
        w->blockSignals(blocked);
}

// Magic enhance locks auto contrast, brightness, contrast and saturation; auto contrast alone
// locks brightness and contrast. Hue and white balance stay editable. It reads the check boxes, so
// they must be set before the call.
void AdjustVideoSettingsWidget::UpdateDisabledStates()
{
    const bool magic = m_ui->magicEnhanceCheckBox->isChecked();
    const bool autoContrast = m_ui->autoContrastCheckBox->isChecked();
    m_ui->autoContrastCheckBox->setEnabled(!magic);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->brightnessSlider), static_cast<QWidget*>(m_ui->brightnessValueEdit),
                       static_cast<QWidget*>(m_ui->contrastSlider), static_cast<QWidget*>(m_ui->contrastValueEdit)})
        w->setEnabled(!(magic || autoContrast));
    m_ui->saturationSlider->setEnabled(!magic);
    m_ui->saturationValueEdit->setEnabled(!magic);
}

void AdjustVideoSettingsWidget::OnEffectSettingsChanged(const Core::Property& prop)
{
    if (prop.GetName() != GUI_EFFECT_ADJUST_COLORS)
        return;
    ChangeAdjustValues(prop);
    // The controller always sends both parts; a tree without the denoise part leaves it as shown.
    if (const Core::Property* denoise = prop.FindChild(Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID))
        ChangeDenoiseValues(*denoise);
}

// EffectItemAdjust does the reading of the tree; here its values are converted for the widgets.
// Sliders and boxes are both set because their connections are silent while blocked.
// parametersChanged calls this method, so without the block the two would call each other.
void AdjustVideoSettingsWidget::ChangeAdjustValues(const Core::Property& settings)
{
    EffectItemAdjust item;
    item.UpdateSettings(settings);
    const Proc::SettingsEffectMagicEnhance& c = item.enhanceSettings;
    const int brightness = c.brightness;
    const int contrast = c.contrast;
    const int hue = HueFromSettings(c.hue);
    const int saturation = SaturationFromSettings(c.GetSaturation());

    SetDescendantsBlocked(true);
    m_ui->brightnessSlider->setValue(brightness);
    m_ui->contrastSlider->setValue(contrast);
    m_ui->hueSlider->setValue(hue);
    m_ui->saturationSlider->setValue(saturation);
    m_ui->brightnessValueEdit->setValue(brightness);
    m_ui->contrastValueEdit->setValue(contrast);
    m_ui->hueValueEdit->setValue(hue);
    m_ui->saturationValueEdit->setValue(saturation);
    m_ui->autoContrastCheckBox->setChecked(item.autoContrast);
    m_ui->magicEnhanceCheckBox->setChecked(item.magicEnhance);
    m_ui->autoWhiteBalanceCheckBox->setChecked(item.whiteBalance);
    UpdateDisabledStates();
    SetDescendantsBlocked(false);
}

// Takes the denoise part itself, not the whole effect tree. Only the three denoise widgets are
// blocked and each gets its former state back. A part without the enabled flag shows denoise as
// off.
void AdjustVideoSettingsWidget::ChangeDenoiseValues(const Core::Property& denoise)
{
    QWidget* widgets[] = {m_ui->noiseSlider, m_ui->noiseSpin, m_ui->denoiseCheckBox};
    bool former[3];
    for (int i = 0; i < 3; ++i)
        former[i] = widgets[i]->blockSignals(true);
    const Core::Property* flag = denoise.FindChild(EffectItemAdjust::DENOISE_ENABLED);
    const bool enabled = flag ? flag->GetBool() : false;
    const int noise = NoiseFromDenoise(Proc::Property2SettingsChromaLuma(denoise));
    m_ui->noiseSlider->setValue(noise);
    m_ui->noiseSpin->setValue(noise);
    m_ui->denoiseCheckBox->setChecked(enabled);
    m_ui->noiseSlider->setEnabled(enabled);
    m_ui->noiseSpin->setEnabled(enabled);
    for (int i = 0; i < 3; ++i)
        widgets[i]->blockSignals(former[i]);
}

// The strengths come from the slider even when the box is off, so the chosen level is kept in the
// settings while denoise is disabled.
Core::Property AdjustVideoSettingsWidget::DenoiseTree() const
{
    Core::Property denoise = Proc::Settings2Property(DenoiseFromNoise(m_ui->noiseSlider->value()));
    denoise.SetChildT(EffectItemAdjust::DENOISE_ENABLED, m_ui->denoiseCheckBox->isChecked());
    Core::Property tree(GUI_EFFECT_ADJUST_COLORS);
    tree.Add(denoise);
    return tree;
}

void AdjustVideoSettingsWidget::parametersChanged()
{
    m_ui->autoContrastCheckBox->setEnabled(!m_ui->magicEnhanceCheckBox->isChecked());

    EffectItemAdjust item;
    // The values are converted with the ToSettings functions, the reverse of what
    // ChangeAdjustValues does.
    item.enhanceSettings.SetBrightness(m_ui->brightnessSlider->value());
    item.enhanceSettings.SetContrast(m_ui->contrastSlider->value());
    item.enhanceSettings.hue = HueToSettings(m_ui->hueSlider->value());
    item.enhanceSettings.SetSaturation(SaturationToSettings(m_ui->saturationSlider->value()));
    item.autoContrast = m_ui->autoContrastCheckBox->isChecked();
    // Run after each flag is set, so what it works out for one flag is in the item before the next
    // flag is added.
    item.UpdateAutoSettings();
    item.magicEnhance = m_ui->magicEnhanceCheckBox->isChecked();
    item.UpdateAutoSettings();
    item.whiteBalance = m_ui->autoWhiteBalanceCheckBox->isChecked();
    item.UpdateAutoSettings();

    const bool denoise = m_ui->denoiseCheckBox->isChecked();
    m_ui->noiseSlider->setEnabled(denoise);
    m_ui->noiseSpin->setEnabled(denoise);
    // Adds the denoise part to the item, so a colour edit sends the page's present denoise state
    // along.
    item.UpdateSettings(DenoiseTree());

    const Core::Property settings = item.GetSettings();
    // Loads the page from the same settings that are emitted next, so the widgets show what was
    // sent and the spin boxes catch up with the sliders.
    ChangeAdjustValues(settings);
    emit ChangeEffectSettings(settings);
}

// The colour values are left out of what is sent, so a denoise edit does not pass them through
// another conversion.
void AdjustVideoSettingsWidget::DenoiseParametrsChanged()
{
    const bool denoise = m_ui->denoiseCheckBox->isChecked();
    m_ui->noiseSlider->setEnabled(denoise);
    m_ui->noiseSpin->setEnabled(denoise);
    emit ChangeEffectSettings(DenoiseTree());
}

void AdjustVideoSettingsWidget::changeEvent(QEvent* event)
{
    // The form's texts are set again for the new language before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

} // namespace Brenic
