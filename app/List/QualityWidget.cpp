#include "List/QualityWidget.h"

#include "ui_QualityWidget.h"

namespace Brenic {

QualityWidget::QualityWidget(QWidget* parent)
    : StateTaggedWidget(parent)
    , m_ui(new Ui_QualityWidget)
{
    m_ui->setupUi(this);
    UpdateState();
    installEventFilter(this);
}

QualityWidget::~QualityWidget()
{
    // The filter reads the form: stop it before the form goes.
    removeEventFilter(this);
    delete m_ui;
}

Gui::ExtendedLabel* QualityWidget::GetQualityLabel() const
{
    return m_ui->qualityLabel;
}

Gui::ClickableLabel* QualityWidget::GetOutputFilesize() const
{
    return m_ui->outputFileSize;
}

Gui::ExtendedLabel* QualityWidget::GetQualityDropDown() const
{
    return m_ui->qualityDropDown;
}

Gui::ExtendedLabel* QualityWidget::GetOutputSizeIcon() const
{
    return m_ui->outputfilesizeicon;
}

bool QualityWidget::IsReferenceLabelAvailable() const
{
    // The row sets the quality label's clickable property and enabled state together.
    return m_ui->qualityLabel->IsClickable() && m_ui->qualityLabel->isEnabled();
}

} // namespace Brenic
