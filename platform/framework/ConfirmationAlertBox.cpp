#include "framework/ConfirmationAlertBox.h"

#include <QCheckBox>

namespace Brenic {
namespace App {

ConfirmationAlertBox::ConfirmationAlertBox(int level, const QString& caption, const QString& text,
                                           const QString& checkBoxText, QMessageBox::StandardButtons buttons,
                                           QWidget* parent, Qt::WindowFlags flags)
    : AlertBox(level, caption, text, buttons, parent, flags)
{
    setCheckBox(new QCheckBox(checkBoxText, this));
}

bool ConfirmationAlertBox::IsChecked() const
{
    return checkBox() && checkBox()->isChecked();
}

void ConfirmationAlertBox::SetChecked(bool checked)
{
    if (checkBox())
        checkBox()->setChecked(checked);
}

} // namespace App
} // namespace Brenic
