/*
 * Gathers DVD folders and media files from a mix of paths, either directly on the caller's thread
 * or on a worker. Collect does the whole job in two passes: it first walks the paths and gathers
 * file names, then folds .vob and .ifo files into the DVD they belong to. Start runs Collect on a
 * thread and posts the result back through the event loop of the object's thread, so that loop
 * must run for the callback to arrive. The threads share only the cancel flag, which is atomic;
 * m_running stays on the object's thread.
 */
#include "MainWindow/MediaPathCollector.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QVector>
#include <algorithm>

namespace Brenic {

namespace {

void SortByName(QFileInfoList& entries, const QCollator& collator)
{
    // Names that differ only in case compare equal here; the stable sort leaves them in the order
    // the listing gave.
    std::stable_sort(entries.begin(), entries.end(), [&](const QFileInfo& a, const QFileInfo& b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
}

// Depth first without recursion: a deep tree cannot exhaust the worker's stack.
void SearchFolder(const QString& top, const QStringList& patterns, const std::atomic<bool>& cancelled,
                  QSet<QString>& entered, MediaPathCollector::Result& result, QStringList& collected)
{
    // Names in the user's language, numbers by value ("9" before "10"); the C locale compares
    // plain characters only, so it stands in English there.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QVector<QString> pending{top};
    while (!pending.isEmpty() && !cancelled) {
        const QString folder = pending.takeLast();
        if (QFileInfo(folder).fileName() == "VIDEO_TS") {
            result.dvdFolders << folder;
            continue;
        }
        // The canonical path is the same for every spelling of a folder, and the set spans all
        // paths of one Collect call: a folder given together with its parent is searched once. It
        // is empty for a folder that has vanished since it was listed.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || entered.contains(canonical))
            continue;
        entered.insert(canonical);

        const QDir dir(folder);
        QFileInfoList files = dir.entryInfoList(patterns, QDir::Files | QDir::NoSymLinks, QDir::NoSort);
        SortByName(files, collator);
        for (const QFileInfo& file : files)
            collected << file.filePath();
        QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
        SortByName(folders, collator);
        // The last entry is taken first, so sub-folders go in backwards: with a and b, b is pushed
        // before a, then a is taken and its own sub-folders land above b.
        for (auto sub = folders.crbegin(); sub != folders.crend(); ++sub)
            pending.append(sub->filePath());
    }
}

bool IsDvdFolder(const QDir& folder)
{
    return folder.dirName().toUpper() == "VIDEO_TS" ||
           !folder.entryList({"*.ifo", "*.IFO"}, QDir::Files).isEmpty();
}

} // namespace

MediaPathCollector::MediaPathCollector(QObject* parent)
    : QObject(parent)
{
}

MediaPathCollector::~MediaPathCollector()
{
    // The flag must be set before the join, or the join would wait for the whole search. It is
    // null until the first Start.
    if (m_cancelled)
        *m_cancelled = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool MediaPathCollector::HasFolder(const QStringList& paths)
{
    return std::any_of(paths.begin(), paths.end(),
                       [](const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); });
}

bool MediaPathCollector::WantsWorker(const QStringList& paths)
{
    // Up to this many files are collected at once on the caller's thread: it takes well under a
    // millisecond, and the request is announced before the call returns.
    constexpr int FILES_COLLECTED_IN_PLACE = 32;
    // The count is tested first, which spares a long list the disk access per path.
    return paths.size() > FILES_COLLECTED_IN_PLACE || HasFolder(paths);
}

MediaPathCollector::Result MediaPathCollector::Collect(const QStringList& paths, const QStringList& patterns,
                                                       const std::atomic<bool>& cancelled)
{
    Result result;
    QStringList collected;
    QSet<QString> entered;
    for (const QString& path : paths) {
        // Files found so far are still in collected, so a cancel here returns no paths, at most
        // DVD folders.
        if (cancelled)
            return result;
        const QFileInfo info(path);
        if (path.isEmpty())
            continue;
        if (info.isDir())
            SearchFolder(path, patterns, cancelled, entered, result, collected);
        else if (info.isFile())
            collected << path;
    }

    QStringList candidates;
    for (const QString& path : collected) {
        if (path.endsWith(".vob", Qt::CaseInsensitive) || path.endsWith(".ifo", Qt::CaseInsensitive))
            candidates << path;
        else
            result.paths.push_back(ioPath::FromQString(path));
    }
    // Each round removes at least the first candidate, so the loop ends. Two .vob files in one
    // VIDEO_TS folder give a single DVD entry.
    while (!candidates.isEmpty() && !cancelled) {
        const QDir folder = QFileInfo(candidates.first()).absoluteDir();
        if (!IsDvdFolder(folder)) {
            result.paths.push_back(ioPath::FromQString(candidates.takeFirst()));
            continue;
        }
        const QString dvd = folder.absolutePath();
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [&](const QString& c) { return QFileInfo(c).absoluteDir().absolutePath() == dvd; }),
                         candidates.end());
        result.dvdFolders << dvd;
    }
    return result;
}

bool MediaPathCollector::Start(const QStringList& paths, const QStringList& patterns, Callback done)
{
    if (m_running)
        return false;
    // A finished thread stays joinable, and assigning over it would terminate the program. The
    // wait is short, as the last run has already posted its result.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    m_thread = std::thread([this, paths, patterns, cancelled = m_cancelled, done = std::move(done)] {
        Result result = Collect(paths, patterns, *cancelled);
        if (*cancelled)
            return;
        // Queued to this object: when it is destroyed first, the call is discarded with it (the
        // destructor joins this thread before the object goes).
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result), done] {
                // Cleared before the callback, so that done may call Start again.
                m_running = false;
                done(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace Brenic
