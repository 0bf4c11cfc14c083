/*
 * Fills a list from the log file once, in the constructor, and passes the user's wishes on as
 * signals. Fill() splits the file into lines and walks them from the last to the first, AgeGroup()
 * sorts each by its age, and InsertRow() puts headings and rows into the list. Saving and clearing
 * change no file here: the handlers update the dialog and emit SaveLog or ClearLog for a receiver
 * to carry out.
 */
#include "WatchFolder/WatchFolderLogViewer.h"

#include "Application/ThemeScopes.h"
#include "WatchFolder/WatchFolder.h"
#include "WatchFolder/WatchFolderLogSeparator.h"
#include "WatchFolder/WatchFolderLogString.h"
#include "framework/ILookAndFeelManager.h"
#include "ui_WatchFolderLogViewer.h"
#include "widgets/StandardDialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

namespace Brenic {

namespace {

// Indexed by the result of AgeGroup(), so the order and the number of the texts must match its
// groups. The macro only marks them for translation; Tr() looks them up when a heading is made.
const char* const AGE_TEXTS[] = {
    QT_TRANSLATE_NOOP("WatchFolderLogViewer", "Today"),
    QT_TRANSLATE_NOOP("WatchFolderLogViewer", "Yesterday"),
    QT_TRANSLATE_NOOP("WatchFolderLogViewer", "Last 7 days"),
    QT_TRANSLATE_NOOP("WatchFolderLogViewer", "More than a week ago"),
};

QString Tr(const char* text)
{
    return QCoreApplication::translate("WatchFolderLogViewer", text);
}

// The item must be in the list before setItemWidget() can attach the widget, and the list then
// owns both. The size hint is copied from the widget, as the item has no text of its own to give
// the row a height.
void InsertRow(QListWidget* list, int row, QWidget* widget, Qt::ItemFlags flags)
{
    auto* item = new QListWidgetItem;
    item->setFlags(flags);
    list->insertItem(row, item);
    item->setSizeHint(widget->sizeHint());
    list->setItemWidget(item, widget);
}

} // namespace

WatchFolderLogViewer::WatchFolderLogViewer(WatchFolder::WatchFolder* watchFolder, QWidget* parent, const QDate& today)
    : QDialog(parent), m_ui(new Ui_WatchFolderLogViewer), m_watchFolder(watchFolder)
{
    m_ui->setupUi(this);
    App::ApplyThemeScope(*this, ThemeScopes::WatchFolderLog);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(m_ui->close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->save, &QPushButton::clicked, this, &WatchFolderLogViewer::OnSaveLog);
    connect(m_ui->clear, &QPushButton::clicked, this, &WatchFolderLogViewer::OnClearLog);
    Fill(today.isValid() ? today : QDate::currentDate());
}

WatchFolderLogViewer::~WatchFolderLogViewer()
{
    delete m_ui;
}

QListWidget* WatchFolderLogViewer::LogWidget() const
{
    return m_ui->logWidget;
}

// The bounds are inclusive: 7 days ago is still group 2, 8 days ago is group 3. A higher number
// means an older group, which Fill() relies on when it compares groups.
int WatchFolderLogViewer::AgeGroup(int daysAgo)
{
    if (daysAgo <= 0)
        return 0;
    if (daysAgo == 1)
        return 1;
    if (daysAgo <= 7)
        return 2;
    return 3;
}

void WatchFolderLogViewer::Fill(const QDate& today)
{
    QFile file(WatchFolder::WatchFolder::GetLogFilename());
    // A missing or unreadable log simply shows nothing.
    QString text;
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    int row = 0;
    int lastGroup = -1;
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        // A log line is level, date with time, and message, parted by tabs. Any other count is
        // skipped, as is the empty piece after the file's last line break.
        if (fields.size() != 3)
            continue;
        const QDateTime when = QDateTime::fromString(fields[1], QStringLiteral("dd-MM-yyyy hh:mm:ss"));
        // A date that cannot be parsed counts as today, so its row stays under the current
        // heading, with its date and time left blank.
        const int daysAgo = when.isValid() ? int(when.date().daysTo(today)) : 0;
        const int group = AgeGroup(daysAgo);
        // The walk goes newest first, so a group's heading comes once, above its first line; a
        // line newer than the one before it (the clock was set back) stays under the current one.
        if (group > lastGroup) {
            // A heading is no entry of its own: the list's current entry never lands on it.
            InsertRow(m_ui->logWidget, row++, new WatchFolderLogSeparator(Tr(AGE_TEXTS[group]), nullptr),
                      Qt::NoItemFlags);
            lastGroup = group;
        }
        InsertRow(m_ui->logWidget, row++,
                  new WatchFolderLogString(when.toString(QStringLiteral("dd-MM-yyyy")),
                                           when.toString(QStringLiteral("hh:mm:ss")), fields[2], fields[0], nullptr),
                  Qt::ItemIsEnabled);
    }
    m_ui->save->setEnabled(m_ui->logWidget->count() > 0);
    m_ui->clear->setEnabled(true);
}

void WatchFolderLogViewer::OnSaveLog()
{
    const QString folder = m_watchFolder ? m_watchFolder->GetWatchedFolder() : QString();
    const QString proposed = folder + QDir::separator() + QStringLiteral("Log.txt");
    QString chosen = Gui::StandardDialogs::getSaveFileName(this, Tr("Where do you want to save the Log?"), proposed,
                                                           Tr("Text file (*.txt)"), nullptr, QFileDialog::Options());
    if (chosen.isEmpty())
        return;
    // A name without an extension gets one, so "mylog" becomes "mylog.txt", while "mylog.csv"
    // stays as typed.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".txt");
    emit SaveLog(chosen);
}

void WatchFolderLogViewer::OnClearLog()
{
    // The list is emptied at once, without waiting for the file to be cleared, and there is then
    // nothing left to save.
    m_ui->logWidget->clear();
    m_ui->save->setEnabled(false);
    emit ClearLog();
}

void WatchFolderLogViewer::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QDialog::changeEvent(event);
}

} // namespace Brenic
