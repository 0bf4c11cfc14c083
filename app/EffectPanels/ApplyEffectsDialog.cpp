/*
 * Asks whether edits are to be applied and turns the way the dialog was closed into an
 * ApplyAnswer. AskWithApplyEffectsDialog runs the dialog modally; OnApply and OnDontApply clear
 * closedWithoutChoice before they end it. Escape ends in the same rejected result as Don't Apply,
 * so that flag, not the result alone, tells the two apart.
 */
#include "EffectPanels/ApplyEffectsDialog.h"

#include "Application/ThemeScopes.h"
#include "framework/ILookAndFeelManager.h"
#include "ui_ApplyEffectsDialog.h"
#include "widgets/WidgetStyle.h"

#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>

ApplyEffectsDialog::ApplyEffectsDialog(QWidget* parent) : QDialog(parent), m_ui(new Ui_ApplyEffectsDialog)
{
    closedWithoutChoice = true;
    m_ui->setupUi(this);
    Brenic::App::ApplyThemeScope(*this, Brenic::ThemeScopes::ApplyEffects);
    QPushButton* apply = m_ui->buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* dontApply = m_ui->buttonBox->button(QDialogButtonBox::Cancel);
    apply->setText(QCoreApplication::translate("ApplyEffectsDialog", "Apply"));
    dontApply->setText(QCoreApplication::translate("ApplyEffectsDialog", "Don't Apply"));
    Brenic::Util::ApplyWidgetStyle(apply, "styleHint", QStringLiteral("activeButton"));
    Brenic::Util::ApplyWidgetStyle(dontApply, "styleHint", QStringLiteral("rejectButton"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

ApplyEffectsDialog::~ApplyEffectsDialog()
{
    delete m_ui;
}

bool ApplyEffectsDialog::RememberChecked() const
{
    return m_ui->remember->isChecked();
}

// Minimum and maximum both take the new size, which pins the dialog: after a first event of 400 x
// 150 the user cannot drag it larger or smaller.
void ApplyEffectsDialog::resizeEvent(QResizeEvent* event)
{
    setMinimumSize(event->size());
    setMaximumSize(event->size());
    QDialog::resizeEvent(event);
}

void ApplyEffectsDialog::OnApply()
{
    closedWithoutChoice = false;
    accept();
}

void ApplyEffectsDialog::OnDontApply()
{
    closedWithoutChoice = false;
    reject();
}

namespace Brenic {

ApplyAnswer AskWithApplyEffectsDialog()
{
    ApplyEffectsDialog dialog(QApplication::activeWindow());
    const int result = dialog.exec();
    ApplyAnswer answer;
    // Closed without a button: the answer goes back as default-constructed and the tick is not
    // read.
    if (dialog.closedWithoutChoice)
        return answer;
    answer.choice = result == QDialog::Accepted ? ApplyChoice::Apply : ApplyChoice::DontApply;
    answer.remember = dialog.RememberChecked();
    return answer;
}

} // namespace Brenic
