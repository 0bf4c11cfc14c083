// The effects tool bar: one checkable button per effect. The effect mediator connects the buttons to
// the effect controller; the tool bar only follows what it is told (checked button, enabled buttons).
#pragma once

#include "Application/Constants.h"

#include <QWidget>

class QAbstractButton;
class Ui_EffectsToolBar;

namespace Brenic {

class EffectsToolBar : public QWidget {
    Q_OBJECT
public:
    explicit EffectsToolBar(QWidget* parent = nullptr);
    ~EffectsToolBar() override;

    QAbstractButton* GetActionRotateEffect() const;
    QAbstractButton* GetActionWatermarkEffect() const;
    QAbstractButton* GetActionAdjustVideoEffect() const;
    QAbstractButton* GetActionAdjustAudioEffect() const;
    QAbstractButton* GetActionCropEffect() const;
    QAbstractButton* GetActionVidstabEffect() const;
    QAbstractButton* GetActionTrimEffect() const;
    QAbstractButton* GetActionSubtitlesEffect() const;

    // Unchecks every button.
    void DropCheckedState();
    // Checks the button of the effect (captions share the watermark button); no other changes.
    void SetChecked(const std::string& effectId);

public slots:
    void UpdateAvailableEffectsButtons(bool hasVideo, bool hasAudio, bool isImage, bool picturePreset);

protected:
    void changeEvent(QEvent* event) override;

private:
    QList<QAbstractButton*> Buttons() const;

    Ui_EffectsToolBar* m_ui;
};

} // namespace Brenic
