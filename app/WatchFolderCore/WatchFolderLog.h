// The watch folder's log for the user: "Log.txt", one line per event, level TAB "dd-MM-yyyy
// hh:mm:ss" TAB message CR LF, UTF-8, only ever appended. A message cannot break the line format:
// its tabs and line breaks become spaces.
#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>
#include <memory>

namespace Brenic {
namespace WatchFolder {

inline const QString LogInfo = QStringLiteral("Info");
inline const QString LogPositive = QStringLiteral("Success");
inline const QString LogNegative = QStringLiteral("Error");

class WatchFolderLog {
public:
    // Opens the file for appending, making its folder first.
    explicit WatchFolderLog(const QString& path);
    ~WatchFolderLog();

    const QString& Path() const { return m_path; }
    // Appends one line; false (and nothing written) while the file cannot be written.
    bool Write(const QString& message, const QString& level);
    // Copies the log to the path: written under a temporary name beside it and put in place only
    // when complete. Refuses the log itself. False with a reason on failure.
    bool SaveTo(const QString& path, QString* error = nullptr);
    // Empties the log.
    void Clear();

    // The message as it is written: tabs, carriage returns and line feeds become spaces.
    static QString Sanitize(QString message);
    // The line written for a message at a time.
    static QString FormatLine(const QString& message, const QString& level, const QDateTime& when);

private:
    void Open();

    QString m_path;
    QFile m_file;
    std::unique_ptr<QTextStream> m_stream;
};

} // namespace WatchFolder
} // namespace Brenic
