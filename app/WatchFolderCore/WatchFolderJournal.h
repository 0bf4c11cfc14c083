// What the watch folder started or finished but has not yet sorted, kept on disk so that a run
// killed half-way neither loses nor repeats a file. When a batch starts, each file's coming output
// is written here; when its conversion ends, its outcome; once its original is sorted, the entry
// is taken out. The next run sorts a recorded file by its outcome (an output that appeared under
// the recorded name counts as converted, since outputs get their name only when complete) instead
// of converting it again; a file that changed since (size or time) is taken as new. One JSON line
// per change, appended; the file is rewritten compactly when it is read.
#pragma once

#include <QFile>
#include <QMap>
#include <QString>

namespace Brenic {
namespace WatchFolder {

class WatchFolderJournal {
public:
    enum Outcome { Converting = 2, Converted = 3, Failed = 4 };
    struct Entry {
        qint64 size = -1;
        qint64 modifiedMs = 0;
        int outcome = Converting;
        QString output;  // the converted file (when converting: the name it will get)
    };

    // An empty path keeps the record in memory only.
    explicit WatchFolderJournal(const QString& path = QString());

    // Records the file as it is on disk now.
    void Record(const QString& file, Outcome outcome, const QString& output);
    // The recorded entry of the file when it is still the same file (size and time), else null.
    const Entry* Find(const QString& file) const;
    void Forget(const QString& file);
    int Size() const { return m_entries.size(); }

private:
    void Load();
    void Append(const QByteArray& line);

    QString m_path;
    QFile m_file;
    QMap<QString, Entry> m_entries;
};

} // namespace WatchFolder
} // namespace Brenic
