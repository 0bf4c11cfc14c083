// The adjust colours page: brightness, contrast, hue and saturation with a slider and a number box
// each, the automatic corrections, and the denoiser with its strength. The page keeps no settings of
// its own: a local colour effect item converts between its controls and the effect's tree.
#pragma once

#include "core/Property.h"
#include "proc/FilterSettings.h"

#include <QWidget>

class Ui_AdjustVideoSettingsWidget;

namespace Brenic {

class EffectController;

// Conversions between the page's control values and the colour and denoise records.
namespace AdjustVideoConversions {

// Hue: 0..180 stay, -179..-1 become 181..359, -180 becomes 181.
int HueToSettings(int value);
int HueFromSettings(int hue);
// Saturation: value / 100 + 1 (0.0..2.0), read back as the integer part of (s * 100 + 0.1) - 100.
double SaturationToSettings(int value);
int SaturationFromSettings(double saturation);
// Noise 0..100: x = value / 10 gives the strengths x, 0.75x, 1.5x, 1.125x; read back from the first.
Proc::SettingsEffectDenoiseChromaLuma DenoiseFromNoise(int value);
int NoiseFromDenoise(const Proc::SettingsEffectDenoiseChromaLuma& denoise);

} // namespace AdjustVideoConversions

class AdjustVideoSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit AdjustVideoSettingsWidget(QWidget* parent = nullptr);
    ~AdjustVideoSettingsWidget() override;

    // Connects the page to the controller: its settings in, the page's edits out.
    void setEffectController(EffectController* controller);

signals:
    void ChangeEffectSettings(const Brenic::Core::Property& settings);

public slots:
    void OnEffectSettingsChanged(const Brenic::Core::Property& prop);
    // A colour slider or an automatic switch changed: the complete tree goes out.
    void parametersChanged();
    // The noise slider or the Denoise switch changed: only the denoise part goes out.
    void DenoiseParametrsChanged();
    void ChangeAdjustValues(const Brenic::Core::Property& settings);
    void ChangeDenoiseValues(const Brenic::Core::Property& denoise);

protected:
    void changeEvent(QEvent* event) override;

private:
    void SetDescendantsBlocked(bool blocked);
    void UpdateDisabledStates();
    Core::Property DenoiseTree() const;

    Ui_AdjustVideoSettingsWidget* m_ui;
};

} // namespace Brenic
