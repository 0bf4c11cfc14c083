// An alert box with a "do not ask again" check box; answered through the same provider as AlertBox.
#pragma once

#include "framework/AlertBox.h"

namespace Brenic {
namespace App {

class ConfirmationAlertBox : public AlertBox {
    Q_OBJECT
public:
    ConfirmationAlertBox(int level, const QString& caption, const QString& text, const QString& checkBoxText,
                         QMessageBox::StandardButtons buttons, QWidget* parent, Qt::WindowFlags flags);

    bool IsChecked() const;
    void SetChecked(bool checked);
};

} // namespace App
} // namespace Brenic
