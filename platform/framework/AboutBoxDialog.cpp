/*
 * Builds the About text as HTML and shows it in an AlertBox. AboutText needs no window, so the
 * text can be had without showing the box.
 */
#include "framework/AboutBoxDialog.h"

#include "framework/AlertBox.h"

#include <QCoreApplication>

namespace Brenic {
namespace App {

QString AboutBoxDialog::AboutText(const QString& applicationName, const QString& text, const QString& url)
{
    QString html = QStringLiteral("<p><b>%1</b></p>").arg(applicationName.toHtmlEscaped());
    if (!text.isEmpty())
        html += QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
    html += QStringLiteral("<p>%1</p>")
                .arg(QCoreApplication::translate("AboutBoxDialog", "A media converter for video, audio, images and DVD folders."));
    // Both values are filled in by one arg call, so a "%2" inside the address is not mistaken for
    // a placeholder. Escaping also covers quotes, which would otherwise end the href attribute.
    if (!url.isEmpty())
        html += QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                    .arg(url.toHtmlEscaped(), QCoreApplication::translate("AboutBoxDialog", "About this program"));
    return html;
}

void AboutBoxDialog::ShowAbout(const QString& applicationName, const QString& text, const QString& url, bool,
                               QWidget* parent)
{
    AlertBox box(0, QString(), AboutText(applicationName, text, url), QMessageBox::Ok, parent,
                 Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint, Qt::RichText);
    box.setWindowTitle(QCoreApplication::translate("AboutBoxDialog", "About %1").arg(applicationName));
    // Lets the user select the text and follow the link with mouse or keyboard.
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    box.Exec();
}

} // namespace App
} // namespace Brenic
