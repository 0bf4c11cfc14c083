// One media file found in the watched tree: its path, its conversion item, its place in the
// workflow, what its settling checks saw, and the post-action on the original (moved under a free
// name, or deleted).
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <string>

namespace Brenic {
namespace WatchFolder {

class WatchFolderFile : public QObject {
    Q_OBJECT
public:
    enum States { FileNew = 0, FileSentToModel = 1, FileReady = 2, FileConverted = 3, FileFailed = 4, FileDone = 5 };

    // path in native separators; root is the watched folder, above which no emptied folder is removed.
    WatchFolderFile(const QString& path, const QString& root, QObject* parent);

    virtual States State() const { return m_state; }
    virtual void SetState(States state, const std::string& uid = std::string());
    virtual bool Exists() const;
    // Whether the file's size or last-modified time differ from what the previous call saw; the
    // first call always reports a change.
    virtual bool HasModifications();
    // Stores the destination (empty: delete the original) and tries the post-action once.
    virtual void Move(const QString& destination);
    virtual void SetUid(const std::string& uid) { m_uid = uid; }
    virtual bool CompareUid(const std::string& uid) const { return !m_uid.empty() && m_uid == uid; }
    virtual bool CompareFilename(const QString& path) const { return m_path == path; }

    const QString& Path() const { return m_path; }
    QString FileName() const;
    const std::string& Uid() const { return m_uid; }
    // Whether the file can be opened for reading now.
    bool CanOpen() const;
    // Milliseconds since the settling checks last saw the file change.
    qint64 UnchangedForMs() const { return m_unchanged.isValid() ? m_unchanged.elapsed() : 0; }
    qint64 SeenSize() const { return m_size; }
    const QDateTime& SeenModified() const { return m_modified; }
    // When the file was handed over for adding (invalid before).
    QElapsedTimer& HandedOver() { return m_handedOver; }
    // The converted file, once the conversion reported it.
    void SetOutputPath(const QString& path) { m_output = path; }
    const QString& OutputPath() const { return m_output; }

    // The free name for a destination: the destination itself when nothing is there, otherwise
    // "<stem>(n).<suffix>" with the first free n, the stem being the name up to its first dot.
    static QString FreeName(const QString& destination);

signals:
    void ForgetMe();
    void Log(const QString& message, const QString& level);
    // The move or delete failed; the file stays where it is, in its finished state.
    void MoveFailed();

protected slots:
    virtual void TryMove();

private:
    QString m_path;
    QString m_root;
    std::string m_uid;
    QString m_destination;
    States m_state = FileNew;
    QDateTime m_modified;
    qint64 m_size = -1;
    QElapsedTimer m_unchanged;
    QElapsedTimer m_handedOver;
    QString m_output;
};

} // namespace WatchFolder
} // namespace Brenic
