/*
 * The slider itself holds the volume, while m_muted holds the mute state and UpdateLook copies it
 * to the button. User changes arrive through the two connections, program changes through
 * SetVolume and Mute, and both ways end in the same signals. Muting leaves the slider's value
 * alone, so the level is still there after unmuting.
 */
#include "widgets/VolumeControl.h"

#include "widgets/PlayerIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

namespace Brenic {
namespace Gui {

VolumeControl::VolumeControl(QWidget* parent)
    : QWidget(parent), m_mute(new QToolButton(this)), m_slider(new QSlider(Qt::Horizontal, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_mute->setObjectName("muteButton");
    m_mute->setAutoRaise(true);
    m_mute->setCheckable(true);
    m_mute->setFocusPolicy(Qt::NoFocus);
    m_mute->setIconSize(QSize(20, 20));
    m_slider->setObjectName("volumeSlider");
    m_slider->setRange(0, 100);
    m_slider->setValue(100);
    m_slider->setPageStep(10);
    m_slider->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_mute);
    layout->addWidget(m_slider, 1);
    // Listens to clicked, not toggled: setChecked in UpdateLook does not emit clicked, so Mute is
    // not entered again.
    connect(m_mute, &QToolButton::clicked, this, [this](bool checked) {
        Mute(checked);
    });
    connect(m_slider, &QSlider::valueChanged, this, &VolumeControl::OnSliderMoved);
    retranslateUI();
    UpdateLook();
}

int VolumeControl::Volume() const
{
    return m_slider->value();
}

void VolumeControl::SetVolume(int volume)
{
    // Out-of-range values are clamped, so 130 is set and reported as 100.
    volume = qBound(0, volume, 100);
    {
        // Without the blocker, valueChanged would run OnSliderMoved, which would unmute and report
        // the volume a second time.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(volume);
    }
    emit VolumeChanged(volume);
}

void VolumeControl::Mute(bool muted)
{
    m_muted = muted;
    UpdateLook();
    emit Muted(muted);
}

void VolumeControl::OnSliderMoved(int volume)
{
    // The user wants to hear the level chosen.
    if (m_muted)
        Mute(false);
    // When muted, Muted(false) goes out before the new volume.
    emit VolumeChanged(volume);
}

void VolumeControl::UpdateLook()
{
    m_mute->setChecked(m_muted);
    m_mute->setIcon(MakePlayerIcon(m_muted ? PlayerIcon::Muted : PlayerIcon::Volume, 20));
}

void VolumeControl::retranslateUI(QWidget*)
{
    m_mute->setToolTip(tr("Mute"));
    m_slider->setToolTip(tr("Volume level"));
}

void VolumeControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUI();
    QWidget::changeEvent(event);
}

} // namespace Gui
} // namespace Brenic
