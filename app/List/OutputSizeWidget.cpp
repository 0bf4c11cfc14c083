#include "List/OutputSizeWidget.h"

#include "ui_OutputSizeWidget.h"

namespace Brenic {

OutputSizeWidget::OutputSizeWidget(QWidget* parent)
    : StateTaggedWidget(parent)
    , m_ui(new Ui_OutputSizeWidget)
{
    m_ui->setupUi(this);
    UpdateState();
    installEventFilter(this);
}

OutputSizeWidget::~OutputSizeWidget()
{
    // The filter reads the form: stop it before the form goes.
    removeEventFilter(this);
    delete m_ui;
}

Gui::ExtendedLabel* OutputSizeWidget::GetOutputFilesize() const
{
    return m_ui->outputFileSize;
}

Gui::ExtendedLabel* OutputSizeWidget::GetOutputDropDown() const
{
    return m_ui->sizeDropDown;
}

Gui::ExtendedLabel* OutputSizeWidget::GetOutputSizeIcon() const
{
    return m_ui->outputfilesizeicon;
}

bool OutputSizeWidget::IsReferenceLabelAvailable() const
{
    // The row sets the size label's clickable property and enabled state together.
    return m_ui->outputFileSize->IsClickable() && m_ui->outputFileSize->isEnabled();
}

} // namespace Brenic
