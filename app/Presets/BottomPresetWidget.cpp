/*
 * Copies the display roles of one preset entry into the labels of a strip and passes the customize
 * button's click on as a signal. The entry is remembered, so that a language change can fill the
 * labels again from the same roles.
 */
#include "Presets/BottomPresetWidget.h"

#include "Presets/PresetItemRole.h"
#include "ui_BottomPresetWidget.h"

#include <QEvent>
#include <QIcon>
#include <QListWidgetItem>

namespace Brenic {

namespace {
constexpr int ICON_SIZE = 32;
}

BottomPresetWidget::BottomPresetWidget(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui_BottomPresetWidget>())
{
    m_ui->setupUi(this);
    connect(m_ui->customizeButton, &QPushButton::clicked, this, &BottomPresetWidget::SettingsButtonClicked);
}

BottomPresetWidget::~BottomPresetWidget() = default;

// Each text is read from the entry's roles at the time of the call, so later edits of the entry
// show only after a refill. The entry is remembered as a plain pointer and must stay alive while
// it is the current one.
void BottomPresetWidget::SetCurrentPresetWidget(QListWidgetItem* item)
{
    if (!item || item->data(PresetItemIdRole).toString().isEmpty())
        return;
    SetPresetIcon(item->data(PresetItemIconRole).value<QIcon>());
    SetPresetName(item->data(PresetItemNameRole).toString());
    SetFormatName(item->data(PresetItemFormatRole).toString());
    SetResolution(item->data(PresetItemResolutionRole).toString());
    SetVideoCodecName(item->data(PresetItemVideoRole).toString());
    SetAudioCodecName(item->data(PresetItemAudioRole).toString());
    m_item = item;
}

void BottomPresetWidget::RefillCurrentPresetItem()
{
    if (m_item)
        SetCurrentPresetWidget(m_item);
}

void BottomPresetWidget::SetPresetName(const QString& text) { m_ui->presetNameLabel->setText(text); }
void BottomPresetWidget::SetFormatName(const QString& text) { m_ui->formatLabel->setText(text); }
void BottomPresetWidget::SetResolution(const QString& text) { m_ui->resolutionLabel->setText(text); }
void BottomPresetWidget::SetVideoCodecName(const QString& text) { m_ui->videoCodecLabel->setText(text); }
void BottomPresetWidget::SetAudioCodecName(const QString& text) { m_ui->audioCodecLabel->setText(text); }

// The icon may deliver a smaller pixmap than the 32 by 32 asked for, but it is not scaled up.
void BottomPresetWidget::SetPresetIcon(const QIcon& icon)
{
    m_ui->presetIconLabel->setPixmap(icon.pixmap(ICON_SIZE, ICON_SIZE));
}

void BottomPresetWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // Has to follow retranslateUi, which can put the form's own texts back into the labels.
        RefillCurrentPresetItem();
    }
    QWidget::changeEvent(event);
}

} // namespace Brenic
