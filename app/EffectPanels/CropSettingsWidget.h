// The crop page: the crop frame's size in pixels, kept in a chosen aspect ratio while "Keep aspect
// ratio" is on, bounded by the playing video's size. The frame itself is dragged on the video.
#pragma once

#include "core/Property.h"

#include <QSize>
#include <QWidget>

#include <mutex>

class Ui_CropSettingsWidget;

namespace Brenic {

class EffectController;

class CropSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit CropSettingsWidget(QWidget* parent = nullptr);
    ~CropSettingsWidget() override;

    // Connects the page to the controller: its settings in, the page's edits out.
    void setEffectController(EffectController* controller);

    void OnEffectSettingsChanged(const Brenic::Core::Property& settings);
    void OnVideoResolutionChanged(const QSize& size);
    void OnWidthSpinnerChanged();
    void OnHeightSpinnerChanged();
    void UpdateEffectInController();
    void RefillAspectComboBox();

    double AspectRatio() const { return m_aspectRatio; }
    QSize VideoSize() const { return m_videoSize; }

signals:
    void ChangeEffectSettings(const Brenic::Core::Property& settings);

protected:
    void changeEvent(QEvent* event) override;

private:
    void ApplyBounds();
    void WriteOriginalSize();

    std::recursive_mutex m_lock;
    Ui_CropSettingsWidget* m_ui;
    double m_aspectRatio = 1.0;
    QSize m_videoSize;
};

} // namespace Brenic
