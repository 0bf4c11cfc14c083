// One row of the watch folder's log viewer: the date, the time and the message of a log line. Its
// "logLevel" property ("Info", "Success" or "Error") lets the application's style sheet give each
// level its own look.
#pragma once

#include <QString>
#include <QWidget>

class Ui_WatchFolderLogString;

class WatchFolderLogString : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString logLevel READ LogLevel WRITE SetLogLevel)
public:
    WatchFolderLogString(const QString& date, const QString& time, const QString& details, const QString& level,
                         QWidget* parent);
    ~WatchFolderLogString() override;

    QString LogLevel() const { return m_logLevel; }
    // Stores the level and re-polishes the row, so that rules selecting on it apply at once.
    void SetLogLevel(const QString& level);
    void repolish();

    QString DateText() const;
    QString TimeText() const;
    QString DetailsText() const;

private:
    Ui_WatchFolderLogString* m_ui;
    QString m_logLevel;
};
