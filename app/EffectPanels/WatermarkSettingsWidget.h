// The image watermark page: the image file (chosen with the file dialog and checked to be an
// image), its transparency as a slider of 0..255 with a percentage beside it, and whether its frame
// keeps the image's aspect ratio. The frame's place and size are edited on the video. The page
// fills itself from the controller's watermark settings and sends every edit as a new watermark
// tree.
#pragma once

#include "core/Property.h"

#include <QWidget>

class Ui_WatermarkSettingsWidget;

namespace Brenic {

class EffectController;

class WatermarkSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit WatermarkSettingsWidget(QWidget* parent = nullptr);
    ~WatermarkSettingsWidget() override;

    // The percentage the counter shows for a slider value, and the slider value a percentage sets
    // (both truncated: 127 shows 49, 50 % sets 127).
    static int SliderToPercent(int slider);
    static int PercentToSlider(int percent);

    // Whether the file opens as a picture (its first stream is a picture of a size); a missing
    // file, a file that is no media at all or one that would make the reader open other files is
    // refused.
    static bool CheckFilename(const QString& path);

    // The page protocol's two connections, the reset request and the controller's three notices.
    void setEffectController(EffectController* controller);

signals:
    void ChangeEffectSettings(const Core::Property& settings);
    // Asks the controller to reset the watermark (before a new image is sent).
    void ResetEffect();

public slots:
    void EffectWasApplyed();
    void EffectWasCanceled();
    void EffectWasReseted();
    void BrowseClicked();
    void TransparencyChanged(int value);
    void KeepAspectChecked(bool checked);
    void OnEffectSettingsChanged(const Core::Property& prop);
    void OnFilenameEditFinished();
    void UpdateEffectInController();

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnCounterEditingFinished();
    void UpdateUiState();
    // Takes a checked image: the effect is reset, then the image is sent. A send the controller
    // refuses shows the error and resets again.
    void UseImage(const QString& path);
    void ShowInvalidImage();
    std::string RememberedFolder() const;
    void RememberFolder(const QString& folder);

    Ui_WatermarkSettingsWidget* ui;
    bool imageValid = false;
    bool canceledLast = false;
};

} // namespace Brenic
