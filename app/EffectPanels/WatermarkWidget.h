// The watermark page of the effects panel: two tabs, "Captions" and "Image", over the captions page
// and the image watermark page. The tab showing decides which of the two effects the controller
// is asked to make active. It starts on the captions tab.
#pragma once

#include <QWidget>

class Ui_WatermarkWidget;

namespace Brenic {

class CaptionsSettingsWidget;
class EffectController;
class WatermarkSettingsWidget;

class WatermarkWidget : public QWidget {
    Q_OBJECT
public:
    explicit WatermarkWidget(QWidget* parent = nullptr);
    ~WatermarkWidget() override;

    WatermarkSettingsWidget* GetWatermarkSettingsWidget() const;
    CaptionsSettingsWidget* GetCaptionsSettingsWidget() const;

    // The tabs ask the controller for their effects; both pages get the controller.
    void setEffectController(EffectController* controller);

signals:
    void ImageWatermarkActivated();
    void CaptionsActivated();

public slots:
    // Asks for the effect of the tab showing.
    void UpdateActiveEffect();

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowTab(int index);

    Ui_WatermarkWidget* ui;
};

} // namespace Brenic
