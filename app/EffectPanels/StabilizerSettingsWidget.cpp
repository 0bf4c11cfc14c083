/*
 * Shows the stabilizer's settings as sliders paired with number boxes and a zoom list, and sends
 * the whole set whenever one of them changes. The sliders lead: a number typed in a box goes to
 * its slider, and the slider's change updates the box and sends the settings. Settings from the
 * controller take the same path through the controls, but with the page's signals blocked, so they
 * are not sent back as edits.
 */
#include "EffectPanels/StabilizerSettingsWidget.h"

#include "Application/Constants.h"
#include "proc/FilterSettings.h"
#include "ui_StabilizerSettingsWidget.h"
#include "widgets/WidgetStyle.h"

#include <QEvent>
#include <QStyle>

namespace Brenic {

StabilizerSettingsWidget::StabilizerSettingsWidget(QWidget* parent)
    : QWidget(parent), m_ui(new Ui_StabilizerSettingsWidget)
{
    m_ui->setupUi(this);
    m_ui->advancedSettingsButton->setCheckable(true);
    m_ui->advancedSettingsButton->setChecked(false);
    m_ui->advancedSettingsButton->setArrowType(Qt::NoArrow);
    ShowAdvancedSettings(false);
    // Filled before the list is connected below, so the first fill sends no settings.
    FillOptimalZoomBox();

    connect(m_ui->advancedSettingsButton, &QToolButton::clicked, this, &StabilizerSettingsWidget::ShowAdvancedSettings);
    const std::pair<QSlider*, QSpinBox*> rows[] = {{m_ui->accuracySlider, m_ui->accuracySpinBox},
                                                   {m_ui->shakinessSlider, m_ui->shakinessSpinBox},
                                                   {m_ui->stepsizeSlider, m_ui->stepsizeSpinBox},
                                                   {m_ui->smoothingSlider, m_ui->smoothingSpinBox}};
    for (const auto& [slider, box] : rows) {
        Util::RemoveMacFocusBorder(box);
        connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
        connect(slider, &QSlider::valueChanged, this, &StabilizerSettingsWidget::OnEnabledChange);
        // Named copies, because a lambda in C++17 cannot capture structured bindings.
        QSlider* s = slider;
        QSpinBox* b = box;
        // The two-way link ends by itself, since setValue emits nothing for an unchanged value.
        // Typing 7 sets the slider to 7, the slider sets the box to the 7 it already has, and the
        // settings go out once.
        connect(box, qOverload<int>(&QSpinBox::valueChanged), s, [s, b] { s->setValue(b->value()); });
    }
    connect(m_ui->optzoomComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &StabilizerSettingsWidget::OnEnabledChange);
}

StabilizerSettingsWidget::~StabilizerSettingsWidget()
{
    delete m_ui;
}

void StabilizerSettingsWidget::FillOptimalZoomBox()
{
    // Read before clear, which resets the index to -1. An empty list gives -1 here and starts at
    // the first entry.
    const int index = m_ui->optzoomComboBox->currentIndex();
    m_ui->optzoomComboBox->clear();
    // The order of the entries is part of the data: the index is sent as optimalZoom, so Disabled
    // is 0, Static 1 and Adaptive 2.
    m_ui->optzoomComboBox->addItem(tr("Disabled"));
    m_ui->optzoomComboBox->addItem(tr("Static"));
    m_ui->optzoomComboBox->addItem(tr("Adaptive"));
    m_ui->optzoomComboBox->setCurrentIndex(index == -1 ? 0 : index);
}

void StabilizerSettingsWidget::OnEnabledChange()
{
    // The record is filled completely from the controls on each change, whichever of them changed.
    Proc::SettingsEffectStabilizer record;
    record.accuracy = m_ui->accuracySlider->value();
    record.shakiness = m_ui->shakinessSlider->value();
    record.stepSize = m_ui->stepsizeSlider->value();
    record.smoothing = m_ui->smoothingSlider->value();
    record.optimalZoom = m_ui->optzoomComboBox->currentIndex();
    Core::Property settings(GUI_EFFECT_STABILIZER);
    settings.Add(Proc::Settings2Property(record));
    emit ChangeEffectSettings(settings);
}

void StabilizerSettingsWidget::OnEffectSettingsChanged(const Core::Property& prop)
{
    if (prop.GetName() != GUI_EFFECT_STABILIZER)
        return;
    // Each setValue below still runs OnEnabledChange; only the page's emission is held back.
    // Otherwise the first slider to change would send a record with its new value beside the old
    // values of the others.
    blockSignals(true);
    if (const Core::Property* child = prop.FindChild(Proc::SettingsEffectStabilizer::CLASS_ID)) {
        const Proc::SettingsEffectStabilizer record = Proc::Property2SettingsStabilizer(*child);
        m_ui->accuracySlider->setValue(record.accuracy);
        m_ui->shakinessSlider->setValue(record.shakiness);
        m_ui->stepsizeSlider->setValue(record.stepSize);
        m_ui->smoothingSlider->setValue(record.smoothing);
        m_ui->optzoomComboBox->setCurrentIndex(record.optimalZoom);
        const Proc::SettingsEffectStabilizer defaults;
        // Compares just the three settings that ShowAdvancedSettings can hide, so the button shows
        // that something behind it differs from the defaults. A changed accuracy or shakiness does
        // not mark it.
        const bool changed = record.smoothing != defaults.smoothing || record.stepSize != defaults.stepSize ||
                             record.optimalZoom != defaults.optimalZoom;
        Util::ApplyWidgetStyle(m_ui->advancedSettingsButton, "isChanged", changed);
    }
    blockSignals(false);
}

// Receives the button's checked state from clicked; hidden controls keep their values and are
// still sent.
void StabilizerSettingsWidget::ShowAdvancedSettings(bool show)
{
    m_ui->stepsizeWidget->setVisible(show);
    m_ui->smoothingWidget->setVisible(show);
    m_ui->optzoomWidget->setVisible(show);
}

void StabilizerSettingsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // The refill keeps the entry; it is no edit.
        const bool former = blockSignals(true);
        // Clearing and refilling moves the index: with Adaptive chosen it goes from 2 to -1, then
        // 0 and back to 2, and each step runs OnEnabledChange.
        FillOptimalZoomBox();
        blockSignals(former);
    }
    QWidget::changeEvent(event);
}

} // namespace Brenic
