// The contact-support dialog. Nothing is sent from this machine: the dialog tells where to ask for
// help and, after a crash, where the crash report was saved, and can open that folder.
#pragma once

#include <QString>

class QWidget;

namespace Brenic {
namespace App {
namespace Feedback {

class HelpMeDialog {
public:
    // Why the dialog is shown.
    enum Reason { REASON_CRASH = 1, REASON_CONTACT_SUPPORT = 2 };

    explicit HelpMeDialog(QWidget* parent);

    // Shows the dialog modally. After a crash the saved reports count as reported from then on.
    void ShowDialog(int reason);
    // The dialog's text for the reason (rich text, outside values escaped).
    static QString DialogText(int reason);

private:
    QWidget* m_parent;
};

} // namespace Feedback
} // namespace App
} // namespace Brenic
