// The stabiliser page: accuracy and shakiness, and behind "Advanced" the step size, the smoothing
// and the optimal zooming. "isChanged" on the Advanced button tells the style sheet whether the
// advanced values differ from their defaults.
#pragma once

#include "core/Property.h"

#include <QWidget>

class Ui_StabilizerSettingsWidget;

namespace Brenic {

class EffectController;

class StabilizerSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit StabilizerSettingsWidget(QWidget* parent = nullptr);
    ~StabilizerSettingsWidget() override;

    // Connects the page to the controller: its settings in, the page's edits out.
    void setEffectController(EffectController* controller);

    void FillOptimalZoomBox();

signals:
    void ChangeEffectSettings(const Brenic::Core::Property& settings);

public slots:
    void OnEffectSettingsChanged(const Brenic::Core::Property& prop);
    void OnEnabledChange();
    void ShowAdvancedSettings(bool show);

protected:
    void changeEvent(QEvent* event) override;

private:
    Ui_StabilizerSettingsWidget* m_ui;
};

} // namespace Brenic
