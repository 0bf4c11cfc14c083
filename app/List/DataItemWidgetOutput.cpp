// The row's output side: output name button, size estimate, quality text and the auto-conversion marker.
#include "List/DataItemWidget.h"

#include "List/DataItemTexts.h"
#include "List/MediaFileItemRole.h"
#include "engine/ItemQuality.h"
#include "ui_DataItemJoinedPage.h"
#include "ui_DataItemWidget.h"
#include "widgets/ClickableLabel.h"
#include "widgets/ExtendedLabel.h"

#include <QStyle>
#include <QToolTip>
#include <algorithm>

#include <vector>

namespace Brenic {

void DataItemWidget::UpdateOutputFileSize()
{
    if (itemState == ItemStateJoinedInput) {
        // A joined input has no output of its own.
        ui->qualityWidget->hide();
        ui->outputNameWidget->hide();
        ui->outputicon->hide();
        return;
    }
    ui->outputNameWidget->show();
    ui->qualityWidget->show();
    ui->outputicon->setVisible(!Role(AutoConversionRole).toBool());

    const QVariant sizeValue = Role(OutputSizeRole);
    const SizePair size =
        sizeValue.userType() == qMetaTypeId<SizePair>() ? sizeValue.value<SizePair>() : SizePair(0, 0);
    const QString low = DataItemTexts::FileSize(size.first);
    const QString high = DataItemTexts::FileSize(size.second);
    // No estimate where none can be trusted (pictures, an output that cannot be made): no text
    // rather than a wrong size.
    const bool estimated = sizeValue.userType() == qMetaTypeId<SizePair>();
    const QString sizeText = !estimated ? QString() : low == high ? low : QString("%1 - %2").arg(low, high);
    ui->qualityWidget->GetOutputFilesize()->setText(sizeText);
    OutputSizeWidget* const joinedSize = m_joined ? m_joined->joinedOutputSizeWidget : nullptr;
    if (joinedSize)
        joinedSize->GetOutputFilesize()->SetOriginalText(sizeText);

    const QVariant adjustable = Role(OutputSizeAdjustableRole);
    const bool canAdjust = adjustable.toBool();
    std::vector<QWidget*> clickables{ui->qualityWidget->GetOutputFilesize(), ui->qualityWidget->GetQualityLabel(),
                                     ui->qualityWidget->GetQualityDropDown()};
    std::vector<QWidget*> repolished{ui->qualityWidget->GetOutputFilesize(), ui->qualityWidget->GetQualityLabel()};
    if (joinedSize) {
        clickables.push_back(joinedSize->GetOutputFilesize());
        repolished.push_back(joinedSize->GetOutputFilesize());
        // The size icon takes the look of a clickable size but stays enabled.
        joinedSize->GetOutputSizeIcon()->setProperty(Gui::ExtendedLabel::CLICKABLE, adjustable);
    }
    // The style sheet reads the property when a widget is polished: polished again only where it
    // changed.
    std::vector<QWidget*> changed;
    for (QWidget* control : clickables) {
        if (control->property(Gui::ExtendedLabel::CLICKABLE) != adjustable)
            changed.push_back(control);
        control->setProperty(Gui::ExtendedLabel::CLICKABLE, adjustable);
        control->setEnabled(canAdjust);
    }
    for (QWidget* control : repolished) {
        if (std::find(changed.begin(), changed.end(), control) == changed.end())
            continue;
        control->style()->unpolish(control);
        control->style()->polish(control);
    }

    bool ok = false;
    const int acceleration = Role(AccelerationRole).toInt(&ok);
    const QString quality = ok && acceleration == ITranscoderDataItemInfo::FEATURE_RAPIDCOPY ? tr("Original")
                                                    : GetQualityLevelName(Role(BitrateQualityRole).toInt());
    const int level = Role(BitrateQualityRole).toInt();
    // Without an estimate, an undefined quality says nothing either.
    const bool qualityKnown = estimated || (ok && acceleration == ITranscoderDataItemInfo::FEATURE_RAPIDCOPY) ||
                              (level >= 1 && level <= 5);
    ui->qualityWidget->GetQualityLabel()->SetOriginalText(qualityKnown ? "(" + quality + ")" : QString());
}

void DataItemWidget::OnOutputFileSizeClicked()
{
    bool ok = false;
    const int state = Role(ItemStateRole).toInt(&ok);
    if (itemState == ItemStateJoinedOutput || (ok && state == ItemStateJoinedOutput))
        return;
    ui->qualityWidget->UpdateState();
    emit OutputSizeSliderRequested(Uid(), ui->qualityWidget);
}

void DataItemWidget::OnOutputIconClicked()
{
    // Asked for from the list's menu, the row may be away from the view: the button is the anchor.
    BuildForm();
    QWidget* const anchor = itemState == ItemStateJoinedOutput ? static_cast<QWidget*>(JoinedPage()->joinedOutputicon)
                                                               : static_cast<QWidget*>(ui->outputicon);
    emit OutputPathEditorRequested(Uid(), anchor);
}

void DataItemWidget::PrepareToRename()
{
    OnOutputIconClicked();
}

void DataItemWidget::UpdateIsAuto()
{
    const bool automatic = Role(AutoConversionRole).toBool();
    ui->accelerationFeaturePanel->setCurrentWidget(automatic ? ui->AutoConversionPage : ui->noAccelerationPage);
    ui->accelerationIcon->setVisible(automatic);
}

void DataItemWidget::OnMoreAccelInfoClicked()
{
    QToolTip::showText(ui->accelerationIcon->mapToGlobal(QPoint(0, 0)), ui->accelerationIcon->toolTip());
}

} // namespace Brenic
