/*
 * Turns presses on the rotate and flip buttons into settings for the effect controller. Each press
 * sends one property named after the rotate effect, holding either a turn or a pair of flip flags.
 * The page does not change its own flags on a press; they follow only when OnEffectSettingsChanged
 * brings the controller's settings back.
 */
#include "EffectPanels/RotateSettingsWidget.h"

#include "Application/Constants.h"
#include "EffectPanels/EffectIcons.h"
#include "proc/FilterSettings.h"
#include "ui_RotateSettingsWidget.h"

#include <QEvent>

namespace Brenic {

RotateSettingsWidget::RotateSettingsWidget(QWidget* parent) : QWidget(parent), m_ui(new Ui_RotateSettingsWidget)
{
    m_ui->setupUi(this);
    QFont title = m_ui->titleLabel->font();
    // A quarter larger than the form's font: 12 points become 15.
    title.setPointSizeF(title.pointSizeF() * 1.25);
    m_ui->titleLabel->setFont(title);
    const QSize iconSize(28, 28);
    const std::pair<QToolButton*, EffectIcons::Kind> icons[] = {
        {m_ui->rotateClockwiseButton, EffectIcons::Kind::RotateClockwise},
        {m_ui->rotateCounterClockwiseButton, EffectIcons::Kind::RotateCounterClockwise},
        {m_ui->flipHorizontallyButton, EffectIcons::Kind::FlipHorizontally},
        {m_ui->flipVerticallyButton, EffectIcons::Kind::FlipVertically}};
    for (const auto& [button, kind] : icons) {
        button->setIcon(EffectIcons::Make(kind, 28));
        button->setIconSize(iconSize);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Equal stretch, together with the expanding buttons, shares the page's width evenly between
    // the two columns.
    m_ui->gridLayout_2->setColumnStretch(0, 1);
    m_ui->gridLayout_2->setColumnStretch(1, 1);
    BreakButtonTexts();
    connect(m_ui->rotateClockwiseButton, &QToolButton::clicked, this, &RotateSettingsWidget::rotateClockwise);
    connect(m_ui->rotateCounterClockwiseButton, &QToolButton::clicked, this, &RotateSettingsWidget::rotateCounterClockwise);
    connect(m_ui->flipHorizontallyButton, &QToolButton::clicked, this, &RotateSettingsWidget::flipHorizontally);
    connect(m_ui->flipVerticallyButton, &QToolButton::clicked, this, &RotateSettingsWidget::flipVertically);
}

RotateSettingsWidget::~RotateSettingsWidget()
{
    delete m_ui;
}

void RotateSettingsWidget::BreakButtonTexts()
{
    // The texts are longer than half the page: each shows on two lines under its picture (the
    // first word above the rest); the tool tips keep them whole.
    for (QToolButton* b : {m_ui->rotateClockwiseButton, m_ui->rotateCounterClockwiseButton, m_ui->flipHorizontallyButton,
                           m_ui->flipVerticallyButton}) {
        // Read from the tool tip, not from the button's text, so the result is the same however
        // often this runs.
        QString text = b->toolTip();
        const int space = text.indexOf(' ');
        // Only the first space is replaced: "Turn to the left" becomes "Turn" above "to the left".
        // A text without a space, or with one at its start, stays on one line.
        if (space > 0)
            text[space] = '\n';
        b->setText(text);
    }
}

void RotateSettingsWidget::SendRotation(int quarterTurns)
{
    Core::Property settings(GUI_EFFECT_ROTATE);
    // The property carries no flip record, so a turn says nothing about the flips, just as
    // SendFlips says nothing about the turn.
    settings.Add(Proc::Settings2Property(Proc::SettingsEffectTranspose(quarterTurns)));
    emit ChangeEffectSettings(settings);
}

void RotateSettingsWidget::SendFlips(bool horizontal, bool vertical)
{
    Proc::SettingsEffectFlip flip;
    flip.horizontal = horizontal;
    flip.vertical = vertical;
    Core::Property settings(GUI_EFFECT_ROTATE);
    settings.Add(Proc::Settings2Property(flip));
    emit ChangeEffectSettings(settings);
}

void RotateSettingsWidget::rotateClockwise()
{
    SendRotation(Proc::SettingsEffectTranspose::ROTATION_90);
}

void RotateSettingsWidget::rotateCounterClockwise()
{
    // A quarter turn back is sent as three quarter turns forward: 360 - 90 = 270.
    SendRotation(Proc::SettingsEffectTranspose::ROTATION_270);
}

void RotateSettingsWidget::flipHorizontally()
{
    // With the stored pair false and true, this sends true and true. The stored flags stay as they
    // are until the controller answers, so without an answer a second press would send the same
    // pair again.
    SendFlips(!m_horizontalFlip, m_verticalFlip);
}

void RotateSettingsWidget::flipVertically()
{
    SendFlips(m_horizontalFlip, !m_verticalFlip);
}

void RotateSettingsWidget::OnEffectSettingsChanged(const Core::Property& prop)
{
    if (prop.GetName() != GUI_EFFECT_ROTATE)
        return;
    // Settings without a flip record leave the flags as they were. Nothing is emitted here, so the
    // answer to an edit cannot set off another edit.
    if (const Core::Property* flip = prop.FindChild(Proc::SettingsEffectFlip::CLASS_ID)) {
        const Proc::SettingsEffectFlip flags = Proc::Property2SettingsFlip(*flip);
        m_horizontalFlip = flags.horizontal;
        m_verticalFlip = flags.vertical;
    }
}

void RotateSettingsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // Has to follow retranslateUi, which renews the tool tips that the broken texts are made
        // from.
        BreakButtonTexts();
    }
    QWidget::changeEvent(event);
}

} // namespace Brenic
