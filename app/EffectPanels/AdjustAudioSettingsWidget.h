// The adjust audio page: volume in per cent, normalisation and the noise gate, with a warning while
// a quiet input is not normalised. A volume edit sends only the volume part, a noise edit only the
// noise-gate part.
#pragma once

#include "core/Property.h"

#include <QWidget>

class Ui_AdjustAudioSettingsWidget;

namespace Brenic {

class EffectController;

class AdjustAudioSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit AdjustAudioSettingsWidget(QWidget* parent = nullptr);
    ~AdjustAudioSettingsWidget() override;

    // Connects the page to the controller: its settings in, the page's edits out.
    void setEffectController(EffectController* controller);

    // The current input's sound is too quiet; shown on the next load of the settings.
    bool lowVolume = false;

    void ChangeVolumeValues(const Brenic::Core::Property& settings);
    void ChangeNoiseValues(const Brenic::Core::Property& settings);

signals:
    void ChangeEffectSettings(const Brenic::Core::Property& settings);

public slots:
    void OnEffectSettingsChanged(const Brenic::Core::Property& prop);
    void SetLowVolumeItem(bool lowVolume);
    void ClearFocus();
    void VolumeParametersChanged();
    void NoiseParametersChanged();
    void setVolumeValueEdit(int val);
    void setNoiseValueEdit(int val);

protected:
    void changeEvent(QEvent* event) override;

private:
    void SetDescendantsBlocked(bool blocked);

    Ui_AdjustAudioSettingsWidget* m_ui;
};

} // namespace Brenic
