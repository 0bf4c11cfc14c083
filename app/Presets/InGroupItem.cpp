#include "Presets/InGroupItem.h"

#include "Presets/PresetItemRole.h"
#include "ui_InGroupItem.h"

#include <QListWidgetItem>
#include <QTimer>
#include <QToolTip>

namespace Brenic {

InGroupItem::InGroupItem(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::InGroupItem>())
{
    m_ui->setupUi(this);
    if (objectName().isEmpty())
        setObjectName("InGroupItem");
    connect(m_ui->tooltipButton, &QPushButton::clicked, this, &InGroupItem::OnTooltipButtonClicked);
}

InGroupItem::~InGroupItem() = default;

void InGroupItem::SetGroupItem(QListWidgetItem* item)
{
    if (!item || !item->data(PresetItemIdRole).isValid())
        return;
    SetPresetName(item->data(PresetItemNameRole).toString());
    SetFormatName(item->data(PresetItemFormatRole).toString());
    SetResolution(item->data(PresetItemResolutionRole).toString());
    SetVideoCodecName(item->data(PresetItemVideoRole).toString());
    const QString audio = item->data(PresetItemAudioRole).toString();
    if (!audio.isEmpty())
        m_ui->audioCodec->SetOriginalText(audio);
    else
        m_ui->audioCodec->hide();
    m_markRole = item->data(PresetItemAdditionalIconRole).toInt();
    // The mark is painted under the place the empty acceleration label keeps; without a mark the
    // texts get that room.
    if (m_markRole == PresetItemNoIconRole) {
        m_ui->tooltipButton->hide();
        m_ui->accelerationIcon->hide();
    }
}

void InGroupItem::SetPresetIcon(const QIcon& icon)
{
    m_ui->presetIcon->setPixmap(icon.pixmap(QSize(69, 64), QIcon::Normal, QIcon::Off));
}

void InGroupItem::ShowTooltipButton(bool visible)
{
    m_ui->tooltipButton->setVisible(visible);
}

void InGroupItem::SetPresetName(const QString& name)
{
    m_ui->presetName->setText(name);
}

void InGroupItem::SetFormatName(const QString& format)
{
    m_ui->format->setText(format);
}

void InGroupItem::SetResolution(const QString& resolution)
{
    m_ui->resolution->SetOriginalText(resolution);
}

void InGroupItem::SetVideoCodecName(const QString& codec)
{
    m_ui->videoCodec->SetOriginalText(codec);
}

void InGroupItem::SetAudioCodecName(const QString& codec)
{
    m_ui->audioCodec->SetOriginalText(codec);
    if (codec.isEmpty())
        m_ui->audioCodec->hide();
}

void InGroupItem::SetAccelerationIcon(const QIcon& icon)
{
    m_ui->accelerationIcon->setPixmap(icon.pixmap(QSize(88, 32), QIcon::Normal, QIcon::Off));
}

void InGroupItem::OnTooltipButtonClicked()
{
    // After the click has been handled, so that the click does not close the tooltip at once.
    QTimer::singleShot(0, this, &InGroupItem::ShowTooltip);
}

void InGroupItem::ShowTooltip()
{
    QString text;
    switch (m_markRole) {
    case PresetItemCudaIconRole:
    case PresetItemNvencIconRole: text = tr("Tooltip in InGroupItem for Nvidia Acceleration"); break;
    case PresetItemLosslessIconRole: text = tr("Tooltip in InGroupItem for Rapidcopy Acceleration"); break;
    case PresetItemIntelIconRole: text = tr("Tooltip in InGroupItem for Intel Acceleration"); break;
    default: return;
    }
    QToolTip::showText(m_ui->tooltipButton->mapToGlobal(QPoint(0, 0)), text);
}

} // namespace Brenic
