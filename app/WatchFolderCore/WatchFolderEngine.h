// The watch folder's engine: watches one folder tree, lets each new media file settle (its size and
// time unchanged over the settling delay, and it opens), hands it over for adding to the conversion
// list, gives its item a place below "Converted", starts the batch once everything handed over was
// analysed, records each outcome, and sorts the originals into "Original files" or "Failed" (or
// deletes them). Model events may arrive on engine threads; they are carried onto this object's
// thread, where all its state lives.
#pragma once

#include "WatchFolderCore/WatchFolderFile.h"
#include "WatchFolderCore/WatchFolderJournal.h"
#include "WatchFolderCore/WatchFolderLog.h"
#include "engine/ITranscoderModelEvent.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace Brenic {

class TranscoderModel;
class TranscoderDataItemInfo;

namespace WatchFolder {

inline const QString CONVERTED_DIR = QStringLiteral("Converted");
inline const QString FAILED_DIR = QStringLiteral("Failed");
inline const QString SOURCE_DIR = QStringLiteral("Original files");

class WatchFolderEngine : public QObject, public virtual ITranscoderModelEvent {
    Q_OBJECT
public:
    struct Options {
        // How long a new file must stay unchanged before it is handed over.
        int settleMs = 5000;
        // A file handed over whose item has not arrived by then is given up as failed.
        int handOverTimeoutMs = 60000;
    };
    using ErrorText = std::function<QString(const TranscoderDataItemInfo&)>;

    WatchFolderEngine(const QString& logFile, const QString& journalFile, QObject* parent = nullptr);
    ~WatchFolderEngine() override;

    void SetOptions(const Options& options) { m_options = options; }
    void SetModel(TranscoderModel* model) { m_model = model; }
    // The user text of a failed item (shown when a failure's tray message is clicked).
    void SetErrorText(ErrorText errorText) { m_errorText = std::move(errorText); }
    void SetMoveOriginals(bool move) { m_moveOriginals = move; }
    void SetShowTrayMessages(bool show) { m_showTrayMessages = show; }

    // The watched folder and its output folders. While watching, the model's list-level output
    // folder is the converted folder; switched off, the model gets back the folder it had before
    // (the one the window shows), so conversions started from the window go where it says.
    void SetWatchFolder(const QString& path);
    const QString& RootFolder() const { return m_root; }
    const QString& ConvertedFolder() const { return m_converted; }
    // Switches watching on (writing "Watch Folder started. Path is %1") or off ("Watch Folder
    // stopped"). The caller holds the cross-process lock.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    // Writes the "Watch Folder stopped" line of a refused start.
    void LogStopped();

    WatchFolderLog& UserLog() { return m_log; }
    int FileCount() const { return m_files.size(); }
    bool LastResultSuccess() const { return m_lastSuccess; }
    const QString& LastOutputPath() const { return m_lastOutput; }
    const QString& LastErrorText() const { return m_lastError; }

    // Model observer: every call is carried to this object's thread in call order.
    void OnModelStatusChanged(unsigned status) override;
    void OnItemAdded(const std::string& uid) override;
    void OnItemChanged(const std::string& uid) override;
    void OnItemRemoved(const std::string& uid) override;
    void OnTranscodingTaskComplete(const std::string& uid) override;

signals:
    void ConvertFile(const QString& path);
    void RemoveFile(const std::string& uid);
    void StartConvertation();
    void ShowTrayMessage(const QString& title, const QString& text);
    void LogUpdated();
    // Moving or deleting an original failed.
    void FailedToMoveFile();

public slots:
    void Log(const QString& data, const QString& level);
    void ForgetFile();
    void ForgetDirectory(const QString& path);
    // Creates the watched folder and its converted folder.
    void RefreshOutputs();
    // Watches the tree anew and scans it (while on).
    void Start();
    // Watches nothing; the files keep their states.
    void Stop();
    void DirectoryChanged(const QString& path);
    void RecheckFiles();

public:
    // The batch control on this thread (the queued model events end here).
    void HandleModelStatus(unsigned status);
    void HandleItemAdded(const std::string& uid);
    void HandleItemChanged(const std::string& uid);
    void HandleTaskComplete(const std::string& uid);
    void Remove(const std::string& uid);

    // The convertible files below a path (the output folders and "VIDEO_TS" folders left out),
    // watching its folders.
    QStringList ParseDirectory(const QString& path);
    void AddFiles(const QStringList& paths);

private:
    WatchFolderFile* FindByUid(const std::string& uid) const;
    WatchFolderFile* FindByPath(const QString& path) const;
    void Drop(WatchFolderFile* file);
    void PrepareFile(WatchFolderFile* file);
    // Takes the outcome an earlier run recorded for the file; false when it is to be converted.
    bool Recover(WatchFolderFile* file);
    // Records the coming output of every file the batch converts.
    void RecordBatch();
    void PostAction(WatchFolderFile* file);
    void MarkFailed(WatchFolderFile* file, const QString& errorText);
    void TryStartBatch();
    void CheckHandOvers();
    void ScheduleRecheck(qint64 inMs);
    QString Relative(const QString& path) const;
    static QStringList NameFilters();
    void Post(std::function<void()> work);

    Options m_options;
    QFileSystemWatcher m_watcher;
    QList<WatchFolderFile*> m_files;
    QString m_root;
    QString m_converted;
    QString m_failed;
    QString m_originals;
    bool m_moveOriginals = true;
    TranscoderModel* m_model = nullptr;
    // The model's output folder from before watching started.
    ioPath m_outputBeforeWatching;
    ErrorText m_errorText;
    bool m_enabled = false;
    bool m_showTrayMessages = false;
    bool m_startSent = false;
    QString m_lastOutput;
    QString m_lastError;
    bool m_lastSuccess = false;
    WatchFolderLog m_log;
    WatchFolderJournal m_journal;
    QTimer m_recheck;
    QTimer m_handOverCheck;
};

} // namespace WatchFolder
} // namespace Brenic
