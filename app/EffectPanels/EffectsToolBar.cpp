/*
 * Builds the effects tool bar from its form, gives the buttons their drawn icons and sets their
 * enabled and checked states on request. Nothing is connected here: a press reaches other code
 * only through the buttons the getters hand out. Availability and checks are independent, so
 * disabling a button leaves its check as it is. SetChecked itself takes no check away, so a caller
 * who moves the mark from one effect to another calls DropCheckedState first.
 */
#include "EffectPanels/EffectsToolBar.h"

#include "Application/ThemeScopes.h"
#include "EffectPanels/EffectIcons.h"
#include "framework/ILookAndFeelManager.h"
#include "ui_EffectsToolBar.h"

#include <QEvent>

namespace Brenic {

EffectsToolBar::EffectsToolBar(QWidget* parent) : QWidget(parent), m_ui(new Ui_EffectsToolBar)
{
    // The panel's own rules before its children exist: each child then takes its style once, as it
    // is made, where a sheet set afterwards would style every child made so far a second time.
    App::ApplyThemeScope(*this, ThemeScopes::EffectsToolBar);
    m_ui->setupUi(this);
    using K = EffectIcons::Kind;
    const std::pair<QToolButton*, K> icons[] = {
        {m_ui->effectStabilizeButton, K::Stabilize}, {m_ui->effectAdjustAudioButton, K::AdjustAudio},
        {m_ui->effectAdjustVideoButton, K::AdjustVideo}, {m_ui->effectSubtitlesButton, K::Subtitles},
        {m_ui->effectWatermarkButton, K::Watermark}, {m_ui->effectCropButton, K::Crop},
        {m_ui->effectRotateButton, K::Rotate}, {m_ui->effectTrimButton, K::Trim}};
    for (const auto& [button, kind] : icons) {
        // The form's icon size, where it names one, else the style's.
        const QSize size = button->iconSize();
        // Make takes a single number, so the longer side is passed: an icon size of 24 by 20 asks
        // for a picture of 24.
        button->setIcon(EffectIcons::Make(kind, std::max(size.width(), size.height())));
    }
}

EffectsToolBar::~EffectsToolBar()
{
    // The form object is no QObject and has to be freed by hand; the buttons it points to are
    // children of the tool bar and go with it.
    delete m_ui;
}

QAbstractButton* EffectsToolBar::GetActionRotateEffect() const { return m_ui->effectRotateButton; }
QAbstractButton* EffectsToolBar::GetActionWatermarkEffect() const { return m_ui->effectWatermarkButton; }
QAbstractButton* EffectsToolBar::GetActionAdjustVideoEffect() const { return m_ui->effectAdjustVideoButton; }
QAbstractButton* EffectsToolBar::GetActionAdjustAudioEffect() const { return m_ui->effectAdjustAudioButton; }
QAbstractButton* EffectsToolBar::GetActionCropEffect() const { return m_ui->effectCropButton; }
QAbstractButton* EffectsToolBar::GetActionVidstabEffect() const { return m_ui->effectStabilizeButton; }
QAbstractButton* EffectsToolBar::GetActionTrimEffect() const { return m_ui->effectTrimButton; }
QAbstractButton* EffectsToolBar::GetActionSubtitlesEffect() const { return m_ui->effectSubtitlesButton; }

QList<QAbstractButton*> EffectsToolBar::Buttons() const
{
    // DropCheckedState reaches the buttons through this list alone, so a new effect button has to
    // be added here too or it would keep its check.
    return {m_ui->effectStabilizeButton, m_ui->effectAdjustAudioButton, m_ui->effectAdjustVideoButton,
            m_ui->effectSubtitlesButton,  m_ui->effectWatermarkButton,   m_ui->effectCropButton,
            m_ui->effectRotateButton,     m_ui->effectTrimButton};
}

// Sets each button anew on each call, so nothing remains from the former item. A file with sound
// only leaves Adjust Audio and Trim enabled; a silent image without a picture preset has all but
// Stabilize and Adjust Audio. A picture preset takes away Stabilize and Trim whatever the source
// is.
void EffectsToolBar::UpdateAvailableEffectsButtons(bool hasVideo, bool hasAudio, bool isImage, bool picturePreset)
{
    m_ui->effectRotateButton->setEnabled(hasVideo);
    m_ui->effectWatermarkButton->setEnabled(hasVideo);
    m_ui->effectAdjustVideoButton->setEnabled(hasVideo);
    m_ui->effectCropButton->setEnabled(hasVideo);
    m_ui->effectStabilizeButton->setEnabled(hasVideo && !isImage && !picturePreset);
    m_ui->effectSubtitlesButton->setEnabled(hasVideo);
    m_ui->effectAdjustAudioButton->setEnabled(hasAudio);
    m_ui->effectTrimButton->setEnabled((hasVideo || hasAudio) && !picturePreset);
}

void EffectsToolBar::DropCheckedState()
{
    // In Qt setChecked can emit toggled but not clicked, so a slot on clicked does not take this
    // for a press by the user.
    for (QAbstractButton* b : Buttons())
        b->setChecked(false);
}

void EffectsToolBar::SetChecked(const std::string& effectId)
{
    // Stays null for an id that no branch knows; the call then changes nothing.
    QAbstractButton* button = nullptr;
    if (effectId == GUI_EFFECT_ROTATE)
        button = m_ui->effectRotateButton;
    else if (effectId == GUI_EFFECT_CROP)
        button = m_ui->effectCropButton;
    else if (effectId == GUI_EFFECT_WATERMARK || effectId == GUI_EFFECT_CAPTIONS)
        button = m_ui->effectWatermarkButton;
    else if (effectId == GUI_EFFECT_ADJUST_COLORS)
        button = m_ui->effectAdjustVideoButton;
    else if (effectId == GUI_EFFECT_ADJUST_AUDIO)
        button = m_ui->effectAdjustAudioButton;
    else if (effectId == GUI_EFFECT_STABILIZER)
        button = m_ui->effectStabilizeButton;
    else if (effectId == GUI_EFFECT_TRIM)
        button = m_ui->effectTrimButton;
    else if (effectId == GUI_EFFECT_SUBTITLES)
        button = m_ui->effectSubtitlesButton;
    if (button)
        button->setChecked(true);
}

void EffectsToolBar::changeEvent(QEvent* event)
{
    // Only the form's texts are set again; the icons given in the constructor stay.
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

} // namespace Brenic
