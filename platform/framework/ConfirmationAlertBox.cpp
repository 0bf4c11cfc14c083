/*
 * Wraps AlertBox::Exec in a lookup before the question and a store after it, both under the
 * confirmation id. The id has to be set before Exec; without it, or without a settings store, the
 * box asks each time and keeps nothing.
 */
#include "framework/ConfirmationAlertBox.h"

#include "framework/ISettingsManager.h"

#include <QCheckBox>

namespace Brenic {
namespace App {

ConfirmationAlertBox::ConfirmationAlertBox(int level, const QString& caption, const QString& text,
                                           const QString& checkBoxText, QMessageBox::StandardButtons buttons,
                                           QWidget* parent, Qt::WindowFlags flags)
    : AlertBox(level, caption, text, buttons, parent, flags)
{
    // The box is the check box's parent and so deletes it.
    setCheckBox(new QCheckBox(checkBoxText, this));
}

ConfirmationAlertBox::ConfirmationAlertBox(std::shared_ptr<ISettingsManager> settings, int level,
                                           const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons, QWidget* parent,
                                           Qt::WindowFlags flags)
    : ConfirmationAlertBox(level, caption, text, QString(), buttons, parent, flags)
{
    // Assigned here because a delegating constructor can't initialize members itself. The check
    // box has no text until SetConfirmationText is called.
    m_settings = std::move(settings);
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

void ConfirmationAlertBox::SetConfirmationText(const QString& text)
{
    if (checkBox())
        checkBox()->setText(text);
}

QMessageBox::StandardButton ConfirmationAlertBox::Exec()
{
    const bool remembers = m_settings && !m_confirmationId.empty();
    if (remembers) {
        // NoButton stands for "nothing remembered".
        const int remembered = m_settings->GetInt(m_confirmationId, int(QMessageBox::NoButton));
        if (remembered != int(QMessageBox::NoButton))
            return QMessageBox::StandardButton(remembered);
    }
    const QMessageBox::StandardButton answer = AlertBox::Exec();
    // With the box checked, Yes is stored as 16384, and the next call returns it above without
    // showing the box.
    if (remembers && IsChecked() && answer != QMessageBox::Cancel && answer != QMessageBox::NoButton)
        m_settings->SetInt(m_confirmationId, int(answer));
    return answer;
}

} // namespace App
} // namespace Brenic
