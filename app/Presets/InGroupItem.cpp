/*
 * Fills a row widget from the custom roles of a list entry and keeps its two codec names within
 * the row's width. AddToList builds a row, lets SetGroupItem read the entry and then ties both to
 * the list. The setters for format, resolution and codecs end in FitCodecTexts, which measures
 * from the labels' current texts and visibility and so has to run again after a change to either.
 * The mark code read from the entry later selects the tooltip text.
 */
#include "Presets/InGroupItem.h"

#include "Presets/PresetItemRole.h"
#include "ui_InGroupItem.h"
#include "widgets/PlainToolTip.h"

#include <QListWidget>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace Brenic {

InGroupItem::InGroupItem(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::InGroupItem>())
{
    m_ui->setupUi(this);
    if (objectName().isEmpty())
        setObjectName("InGroupItem");
    connect(m_ui->tooltipButton, &QPushButton::clicked, this, &InGroupItem::OnTooltipButtonClicked);
}

// Defined here because the unique_ptr deletes a Ui::InGroupItem, which the header only declares.
InGroupItem::~InGroupItem() = default;

InGroupItem* InGroupItem::AddToList(QListWidget* list, QListWidgetItem* item, const QIcon& picture, QWidget* parent)
{
    auto* row = new InGroupItem(parent);
    // The entry's own text and icon are emptied; a delegate that draws them would show them
    // beneath the row.
    item->setData(Qt::DisplayRole, QString());
    item->setData(Qt::DecorationRole, QIcon());
    row->SetGroupItem(item);
    row->SetPresetIcon(picture);
    // The entry must be in the list before setItemWidget, which finds the row's place through the
    // entry's index.
    list->addItem(item);
    item->setData(Qt::SizeHintRole, row->sizeHint());
    list->setItemWidget(item, row);
    return row;
}

QSize InGroupItem::sizeHint() const
{
    // The row's own size, whatever the length of its texts: the codec names are elided to fit.
    return QSize(460, 80);
}

void InGroupItem::SetGroupItem(QListWidgetItem* item)
{
    if (!item || !item->data(PresetItemIdRole).isValid())
        return;
    SetPresetName(item->data(PresetItemNameRole).toString());
    SetFormatName(item->data(PresetItemFormatRole).toString());
    SetResolution(item->data(PresetItemResolutionRole).toString());
    SetVideoCodecName(item->data(PresetItemVideoRole).toString());
    SetAudioCodecName(item->data(PresetItemAudioRole).toString());
    m_markRole = item->data(PresetItemAdditionalIconRole).toInt();
    // The mark is painted under the place the empty acceleration label keeps; without a mark the
    // texts get that room. A row shown again for another entry (the watch-folder dialog's summary)
    // follows the new entry.
    const bool marked = m_markRole != PresetItemNoIconRole;
    m_ui->tooltipButton->setVisible(marked);
    m_ui->accelerationIcon->setVisible(marked);
    // The setters above fitted the names before the mark's visibility was settled; this pass
    // counts its label and button in or out.
    FitCodecTexts();
}

void InGroupItem::SetPresetIcon(const QIcon& icon)
{
    // QIcon gives a pixmap of at most this size and does not enlarge a smaller picture.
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
    FitCodecTexts();
}

void InGroupItem::SetResolution(const QString& resolution)
{
    m_ui->resolution->setText(resolution);
    // An audio preset has no frame size; its label would only leave a gap.
    m_ui->resolution->setVisible(!resolution.isEmpty());
    FitCodecTexts();
}

void InGroupItem::SetVideoCodecName(const QString& codec)
{
    // The full name is kept in a member because the label may hold only a shortened text, and a
    // wider row must be able to show more of it again.
    m_videoCodec = codec;
    FitCodecTexts();
}

void InGroupItem::SetAudioCodecName(const QString& codec)
{
    m_audioCodec = codec;
    m_ui->audioCodec->setVisible(!codec.isEmpty());
    FitCodecTexts();
}

void InGroupItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitCodecTexts();
}

void InGroupItem::FitCodecTexts()
{
    // Measured in the fonts the style sheet gives the labels.
    ensurePolished();
    const QMargins margins = m_ui->horizontalLayout->contentsMargins();
    const int spacing = m_ui->horizontalLayout->spacing();
    const int infoSpacing = m_ui->horizontalLayout_2->spacing();
    int column = width() - margins.left() - margins.right() - m_ui->presetIcon->minimumWidth() - spacing;
    // isHidden tells an explicit hide; isVisible would be false for each child until the row
    // itself is on screen, and the first fit happens before that.
    if (!m_ui->accelerationIcon->isHidden())
        column -= m_ui->accelerationIcon->minimumWidth() + spacing;
    if (!m_ui->tooltipButton->isHidden())
        column -= m_ui->tooltipButton->maximumWidth() + spacing;
    const bool audio = !m_ui->audioCodec->isHidden() && !m_audioCodec.isEmpty();
    const bool resolution = !m_ui->resolution->isHidden();
    // One spacing after each shown label: the spacer behind them counts as an item too.
    const int room = column - m_ui->format->sizeHint().width() -
                     (resolution ? m_ui->resolution->sizeHint().width() : 0) -
                     infoSpacing * (2 + (audio ? 1 : 0) + (resolution ? 1 : 0));

    const QFontMetrics metrics = m_ui->videoCodec->fontMetrics();
    const int videoWidth = metrics.horizontalAdvance(m_videoCodec);
    const int audioWidth = audio ? metrics.horizontalAdvance(m_audioCodec) : 0;
    int videoRoom = videoWidth;
    int audioRoom = audioWidth;
    // With a room of 200, names of 150 and 80 give audio its 80, as that is within the half of
    // 100, and video the other 120; names of 150 and 130 get 100 each. A negative room counts as
    // 0.
    if (videoWidth + audioWidth > room) {
        const int half = std::max(room, 0) / 2;
        if (audioWidth <= half)
            videoRoom = std::max(room - audioWidth, 0);
        else if (videoWidth <= half)
            audioRoom = std::max(room - videoWidth, 0);
        else
            videoRoom = audioRoom = half;
    }
    const auto show = [&](QLabel* label, const QString& text, int fullWidth, int labelRoom) {
        label->setText(labelRoom >= fullWidth ? text : metrics.elidedText(text, Qt::ElideRight, labelRoom));
        // The fixed width stops the layout from giving one name the other's share; the extra pixel
        // keeps the label wider than the measured text.
        label->setFixedWidth(std::min(fullWidth, labelRoom) + 1);
        label->setToolTip(labelRoom < fullWidth ? Gui::PlainToolTip(text) : QString());
    };
    show(m_ui->videoCodec, m_videoCodec, videoWidth, videoRoom);
    if (audio)
        show(m_ui->audioCodec, m_audioCodec, audioWidth, audioRoom);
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
    // The CUDA and NVENC marks share one text. A mark code outside these cases shows no tooltip.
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
