// Turns the paths given to the main window into what gets added: DVD folders, and media files in
// order. Folders are searched on a worker thread, so that a long search never blocks the window.
// A folder's own media files come first (in name order), then its sub-folders' depth-first;
// "VIDEO_TS" folders are DVDs and not entered; symbolic links and hidden entries are passed over,
// every folder is entered once (so a loop of mounts ends), and an unreadable folder is skipped.
#pragma once

#include "core/ioPath.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Brenic {

class MediaPathCollector : public QObject {
    Q_OBJECT
public:
    struct Result {
        QStringList dvdFolders;
        // The media files, as the paths the list is given (made where the files were collected).
        PathList paths;
    };
    using Callback = std::function<void(const Result&)>;

    explicit MediaPathCollector(QObject* parent = nullptr);
    // Stops a running search and waits for its thread; its result is not delivered.
    ~MediaPathCollector() override;

    // Whether a path names a folder, so that collecting it means searching.
    static bool HasFolder(const QStringList& paths);
    // Whether collecting the paths belongs on the worker: a folder is searched there, and so is a
    // long list of files (a look at each file and the paths made of them take a while).
    static bool WantsWorker(const QStringList& paths);
    // Collects on the calling thread. Folders are searched for names matching the patterns
    // ("*.mp4", any letter case); a file named directly is kept whatever its type; a .vob or
    // .ifo file whose folder is a DVD folder (named VIDEO_TS in any case, or holding .ifo files)
    // stands for that DVD, other such files go last. Stops early once cancelled is set.
    static Result Collect(const QStringList& paths, const QStringList& patterns, const std::atomic<bool>& cancelled);

    // Collects on a worker thread and hands the result to done on this object's thread. One
    // collection at a time: false (and nothing started) while one runs.
    bool Start(const QStringList& paths, const QStringList& patterns, Callback done);
    bool IsRunning() const { return m_running; }

private:
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    bool m_running = false;
};

} // namespace Brenic
