/*
 * Builds the text for a reason, shows it in an AlertBox and acts on the button pressed.
 * REASON_CRASH adds the report folder, the Open button and the marking of reports; other values
 * give only the contact text and Close.
 */
#include "framework/HelpMeDialog.h"

#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/CrashlyticsTracker.h"
#include "framework/LinkText.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace Brenic {
namespace App {
namespace Feedback {

namespace {
// The customization's link key of the page on reporting problems.
constexpr int CONTACT_SUPPORT_LINK_KEY = 51;

QString Tr(const char* text)
{
    return QCoreApplication::translate("HelpMeDialog", text);
}

QString ContactLink()
{
    const Application* app = Application::Instance();
    // The result can be empty, also when there is no application object.
    return app ? app->GetUrl(static_cast<URLKeys>(CONTACT_SUPPORT_LINK_KEY)) : QString();
}
} // namespace

HelpMeDialog::HelpMeDialog(QWidget* parent) : m_parent(parent) {}

QString HelpMeDialog::DialogText(int reason)
{
    QString html;
    if (reason == REASON_CRASH) {
        const QString folder = QDir::toNativeSeparators(QString::fromStdString(CrashlyticsTracker::GetFolder()));
        // Both values go into one arg call, so a "%2" inside the folder's name isn't taken for a
        // placeholder.
        html += QStringLiteral("<p>%1</p><p>%2</p>")
                    .arg(Tr("The report of the crash was saved on this computer, in the folder:").toHtmlEscaped(),
                         folder.toHtmlEscaped());
        html += QStringLiteral("<p>%1</p>").arg(Tr("Nothing has been sent anywhere.").toHtmlEscaped());
    }
    // The translated sentence isn't escaped because it carries its own anchor tag; translations
    // must keep that markup and the %1.
    html += QStringLiteral("<p>") +
            Tr("To ask for help or to report a problem, please read <a href=\"%1\">how to report a problem</a>.")
                .arg(ContactLink().toHtmlEscaped()) +
            QStringLiteral("</p>");
    return WithoutEmptyLinks(html);
}

void HelpMeDialog::ShowDialog(int reason)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Close;
    if (reason == REASON_CRASH)
        buttons |= QMessageBox::Open;
    AlertBox box(0, QString(), DialogText(reason), buttons, m_parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint,
                 Qt::RichText);
    box.setWindowTitle(Tr("Contact support"));
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The Open button exists only after a crash.
    if (reason == REASON_CRASH)
        box.SetButtonText(QMessageBox::Open, Tr("Open Folder"));
    const QMessageBox::StandardButton answer = box.Exec();
    if (reason == REASON_CRASH) {
        if (answer == QMessageBox::Open)
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(CrashlyticsTracker::GetFolder())));
        // Runs whichever button closed the dialog. It renames "crash-*.log" files with ".reported"
        // at the end, so HasUnreportedCrash no longer finds them, but they stay in the folder.
        CrashlyticsTracker::MarkCrashesReported();
    }
}

} // namespace Feedback
} // namespace App
} // namespace Brenic
