// The rotate and flip page: quarter turns are sent as steps relative to the current rotation, the
// flips as the complete pair of flags, one toggled from the pair the controller last sent.
#pragma once

#include "core/Property.h"

#include <QWidget>

class Ui_RotateSettingsWidget;

namespace Brenic {

class EffectController;

class RotateSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit RotateSettingsWidget(QWidget* parent = nullptr);
    ~RotateSettingsWidget() override;

    // Connects the page to the controller: its settings in, the page's edits out.
    void setEffectController(EffectController* controller);

    // The last flip flags the controller sent.
    bool HorizontalFlip() const { return m_horizontalFlip; }
    bool VerticalFlip() const { return m_verticalFlip; }

signals:
    void ChangeEffectSettings(const Brenic::Core::Property& settings);

public slots:
    void rotateClockwise();
    void rotateCounterClockwise();
    void flipHorizontally();
    void flipVertically();
    void OnEffectSettingsChanged(const Brenic::Core::Property& prop);

protected:
    void changeEvent(QEvent* event) override;

private:
    void BreakButtonTexts();
    void SendRotation(int quarterTurns);
    void SendFlips(bool horizontal, bool vertical);

    Ui_RotateSettingsWidget* m_ui;
    bool m_horizontalFlip = false;
    bool m_verticalFlip = false;
};

} // namespace Brenic
