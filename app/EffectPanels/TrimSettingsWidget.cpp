/*
 * Shows a static help page: the constructor builds it, puts the pictures in and enlarges the
 * header, and a language change renews its texts.
 */
#include "EffectPanels/TrimSettingsWidget.h"

#include "EffectPanels/EffectIcons.h"
#include "ui_TrimSettingsWidget.h"

#include <QEvent>

namespace Brenic {

TrimSettingsWidget::TrimSettingsWidget(QWidget* parent) : QWidget(parent), m_ui(new Ui_TrimSettingsWidget)
{
    m_ui->setupUi(this);
    // The help marks, in the player's own pictures of the buttons they name.
    m_ui->splitIcon->setPixmap(EffectIcons::MakePixmap(EffectIcons::Kind::Scissors, 24));
    m_ui->cutIcon->setPixmap(EffectIcons::MakePixmap(EffectIcons::Kind::Trash, 24));
    m_ui->markerIcon->setPixmap(EffectIcons::MakePixmap(EffectIcons::Kind::Marker, 24));
    m_ui->nextIcon->setPixmap(EffectIcons::MakePixmap(EffectIcons::Kind::SkipFrame, 24));
    QFont header = m_ui->headerLabel->font();
    // The size is taken from the header's own font, so the header becomes a quarter larger than it
    // was set up: 10 points become 12.5.
    header.setPointSizeF(header.pointSizeF() * 1.25);
    m_ui->headerLabel->setFont(header);
}

TrimSettingsWidget::~TrimSettingsWidget()
{
    delete m_ui;
}

void TrimSettingsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

} // namespace Brenic
