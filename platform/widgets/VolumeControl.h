// The player's volume: a loudspeaker button that mutes and unmutes and a slider from 0 to 100.
// SetVolume and Mute move the control and report it like the user's own change (VolumeChanged,
// Muted), also when the control showed that already, so that whoever listens always knows what
// the control shows. Moving the slider while muted unmutes first.
#pragma once

#include <QWidget>

class QSlider;
class QToolButton;

namespace Brenic {
namespace Gui {

class VolumeControl : public QWidget {
    Q_OBJECT
public:
    explicit VolumeControl(QWidget* parent = nullptr);

    int Volume() const;
    bool IsMuted() const { return m_muted; }
    QSlider* Slider() const { return m_slider; }
    QToolButton* MuteButton() const { return m_mute; }
    // Sets the tool tips again in the language now chosen; parent is the panel that holds the
    // control (its translation context is the control's own).
    void retranslateUI(QWidget* parent = nullptr);

public slots:
    void SetVolume(int volume);
    void Mute(bool muted);

signals:
    void VolumeChanged(int volume);
    void Muted(bool muted);

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnSliderMoved(int volume);
    void UpdateLook();

    QToolButton* m_mute;
    QSlider* m_slider;
    bool m_muted = false;
};

} // namespace Gui
} // namespace Brenic
