// The dialog in which the user reads the watch folder's log: one row per line, newest first, under
// headings that say how old the rows below are ("Today", "Yesterday", "Last 7 days", "More than a
// week ago"). The log is read once, when the dialog is made. The viewer never writes the log: Save
// Log and Clear Log are requests to the watch folder, which owns the file.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class Ui_WatchFolderLogViewer;
class QListWidget;

namespace Brenic {

namespace WatchFolder {
class WatchFolder;
}

class WatchFolderLogViewer : public QDialog {
    Q_OBJECT
public:
    // Reads the log named by WatchFolder::GetLogFilename(); today is the date the rows' ages are
    // counted from (the current date when null).
    WatchFolderLogViewer(WatchFolder::WatchFolder* watchFolder, QWidget* parent, const QDate& today = QDate());
    ~WatchFolderLogViewer() override;

    // The list the rows and headings are in (for the tests and the style sheet).
    QListWidget* LogWidget() const;

    // The heading group of a line dated days before today: 0 today (or in the future), 1
    // yesterday, 2 the last seven days, 3 older.
    static int AgeGroup(int daysAgo);

signals:
    // The user chose a file to save the log to.
    void SaveLog(const QString& path);
    // The user cleared the log.
    void ClearLog();

public slots:
    void OnSaveLog();
    void OnClearLog();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Fill(const QDate& today);

    Ui_WatchFolderLogViewer* m_ui;
    WatchFolder::WatchFolder* m_watchFolder;
};

} // namespace Brenic
