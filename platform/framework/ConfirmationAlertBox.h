// An alert box with a "do not ask again" check box; answered through the same provider as AlertBox.
// Built on a settings store with a confirmation id, it remembers the answer given with the box
// checked and gives it again without asking.
#pragma once

#include "framework/AlertBox.h"

#include <memory>
#include <string>

namespace Brenic {
namespace App {

class ISettingsManager;

class ConfirmationAlertBox : public AlertBox {
    Q_OBJECT
public:
    ConfirmationAlertBox(int level, const QString& caption, const QString& text, const QString& checkBoxText,
                         QMessageBox::StandardButtons buttons, QWidget* parent, Qt::WindowFlags flags);
    ConfirmationAlertBox(std::shared_ptr<ISettingsManager> settings, int level, const QString& caption,
                         const QString& text, QMessageBox::StandardButtons buttons, QWidget* parent,
                         Qt::WindowFlags flags);

    bool IsChecked() const;
    void SetChecked(bool checked);

    // The key under which the store keeps the remembered answer, and the check box's text.
    void SetConfirmationId(const std::string& id) { m_confirmationId = id; }
    void SetConfirmationText(const QString& text);

    // The remembered answer when there is one; otherwise asks, and with the box checked keeps
    // the answer (not a closed box's Cancel or NoButton).
    QMessageBox::StandardButton Exec();

private:
    std::shared_ptr<ISettingsManager> m_settings;
    std::string m_confirmationId;
};

} // namespace App
} // namespace Brenic
