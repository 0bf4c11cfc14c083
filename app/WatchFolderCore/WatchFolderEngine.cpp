/*
 * Keeps a WatchFolderFile for each original it takes up and leads it from FileNew through
 * FileSentToModel and FileReady to FileConverted or FileFailed. HandleModelStatus is the switch:
 * an idle, empty list means scanning and watching, a filled one means waiting for or starting the
 * batch. ConvertFile, RemoveFile and StartConvertation only ask for work; the answers return as
 * model events queued by Post, matched to a file by path at first and by uid afterwards. The
 * journal carries outcomes over a restart, and Recover reads it during a scan. SetWatchFolder
 * belongs before SetEnabled, which uses the folders it derives.
 */
#include "WatchFolderCore/WatchFolderEngine.h"

#include "engine/ConversionOutputName.h"
#include "engine/ITranscoderDataItemInfo.h"
#include "engine/TranscoderDataItemInfo.h"
#include "engine/TranscoderModel.h"
#include "presets/FormatConfiguration.h"
#include "presets/IFormatFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <glog/logging.h>

namespace Brenic {
namespace WatchFolder {

namespace {
constexpr unsigned BUSY = TranscoderModel::STATUS_ANALYSING;
constexpr unsigned READY = TranscoderModel::STATUS_ITEMS_READY;
constexpr unsigned RUNNING = TranscoderModel::STATUS_RUNNING;
constexpr unsigned PAUSED = TranscoderModel::STATUS_PAUSED;
constexpr int HAND_OVER_CHECK_MS = 1000;
constexpr qint64 MIN_RECHECK_MS = 100;

QString Tr(const char* text)
{
    return QCoreApplication::translate("WatchFolder", text);
}

// ParseDirectory and Relative compare paths as plain text, so both sides need this one form: on
// Windows "C:/in//a/" becomes "C:\in\a". Letter case stays as given.
QString Clean(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

bool Converted(ITranscoderDataItemInfo::Statuses status)
{
    return status == ITranscoderDataItemInfo::STATUS_FINISHED ||
           status == ITranscoderDataItemInfo::STATUS_FINISHED_WITH_WARNINGS;
}
} // namespace

WatchFolderEngine::WatchFolderEngine(const QString& logFile, const QString& journalFile, QObject* parent)
    : QObject(parent), m_log(logFile), m_journal(journalFile)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &WatchFolderEngine::DirectoryChanged);
    m_recheck.setSingleShot(true);
    // A coarse timer may be off by 5 percent, so a 5000 ms wait could end after 4750 ms, before
    // the file counts as settled, and cost another round.
    m_recheck.setTimerType(Qt::PreciseTimer);
    connect(&m_recheck, &QTimer::timeout, this, &WatchFolderEngine::RecheckFiles);
    m_handOverCheck.setInterval(HAND_OVER_CHECK_MS);
    connect(&m_handOverCheck, &QTimer::timeout, this, &WatchFolderEngine::CheckHandOvers);
}

WatchFolderEngine::~WatchFolderEngine() = default;

void WatchFolderEngine::Post(std::function<void()> work)
{
    // Queued even on this thread, so that every event is handled in the order the model sent it.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void WatchFolderEngine::OnModelStatusChanged(unsigned status)
{
    Post([this, status] { HandleModelStatus(status); });
}

void WatchFolderEngine::OnItemAdded(const std::string& uid)
{
    Post([this, uid] { HandleItemAdded(uid); });
}

void WatchFolderEngine::OnItemChanged(const std::string& uid)
{
    Post([this, uid] { HandleItemChanged(uid); });
}

void WatchFolderEngine::OnItemRemoved(const std::string& uid)
{
    Post([this, uid] { Remove(uid); });
}

void WatchFolderEngine::OnTranscodingTaskComplete(const std::string& uid)
{
    Post([this, uid] { HandleTaskComplete(uid); });
}

// An empty path clears all four folders. A change while watching redirects the model's output at
// once, but the tree is not scanned or watched anew until the next Start.
void WatchFolderEngine::SetWatchFolder(const QString& path)
{
    LOG(INFO) << "Settings watch folder path to: " << path.toStdString();
    m_root = path.isEmpty() ? QString() : Clean(path);
    const QString sep = QDir::separator();
    m_converted = m_root.isEmpty() ? QString() : Clean(m_root + sep + CONVERTED_DIR);
    m_failed = m_root.isEmpty() ? QString() : Clean(m_root + sep + FAILED_DIR);
    m_originals = m_root.isEmpty() ? QString() : Clean(m_root + sep + SOURCE_DIR);
    if (m_enabled && m_model && !m_converted.isEmpty())
        m_model->SetDestinationDirectoryPath(ioPath().innerFrom(m_converted), true);
}

void WatchFolderEngine::SetEnabled(bool enabled)
{
    // A repeated switch-on must stop here: it would read the converted folder as the one from
    // before watching, and the real one could no longer be restored.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_model && !m_converted.isEmpty()) {
        const ioPath converted = ioPath().innerFrom(m_converted);
        if (enabled) {
            m_outputBeforeWatching = m_model->GetDestinationDirectoryPath();
            m_model->SetDestinationDirectoryPath(converted, true);
        } else if (m_model->GetDestinationDirectoryPath() == converted && !m_outputBeforeWatching.empty()) {
            // Unless the window chose another folder meanwhile.
            m_model->SetDestinationDirectoryPath(m_outputBeforeWatching, false);
        }
    }
    if (enabled) {
        RefreshOutputs();
        m_handOverCheck.start();
        HandleModelStatus(m_model ? m_model->GetStatus() : 0u);
        Log(Tr("Watch Folder started. Path is %1").arg(m_root), LogInfo);
    } else {
        Stop();
        m_handOverCheck.stop();
        LogStopped();
    }
}

void WatchFolderEngine::LogStopped()
{
    Log(Tr("Watch Folder stopped"), LogInfo);
}

void WatchFolderEngine::Log(const QString& data, const QString& level)
{
    if (m_log.Write(data, level))
        emit LogUpdated();
}

void WatchFolderEngine::RefreshOutputs()
{
    if (m_root.isEmpty())
        return;
    QDir().mkpath(m_root);
    QDir().mkpath(m_converted);
}

void WatchFolderEngine::Start()
{
    if (!m_enabled)
        return;
    LOG(INFO) << "Starting Watch Folder watch process";
    Stop();
    if (m_root.isEmpty())
        return;
    DirectoryChanged(m_root);
    m_watcher.addPath(m_root);
}

void WatchFolderEngine::Stop()
{
    LOG(INFO) << "Stopping Watch Folder watch process";
    const QStringList watched = m_watcher.directories() + m_watcher.files();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
}

void WatchFolderEngine::DirectoryChanged(const QString& path)
{
    if (!m_enabled)
        return;
    LOG(INFO) << "Watch Folder register that directory changed to " << path.toStdString();
    AddFiles(ParseDirectory(path));
}

QStringList WatchFolderEngine::NameFilters()
{
    QStringList filters;
    for (const std::string* group : {&Conf::IFormatFile::GROUP_ALL_VIDEO, &Conf::IFormatFile::GROUP_ALL_IMAGES,
                                     &Conf::IFormatFile::GROUP_ALL_AUDIO})
        for (const std::string& ext : Conf::GetSupportedFormatExtensions(*group)) {
            // DVD files are read through their folder, never one by one.
            const QString e = QString::fromStdString(ext).toLower();
            if (e != QLatin1String("vob") && e != QLatin1String("ifo"))
                filters << "*." + e;
        }
    filters << "*.dat";
    filters.removeDuplicates();
    return filters;
}

// Recurses by hand, so that the exclusions are tested at every level and each accepted folder gets
// its own watch, as QFileSystemWatcher does not look into sub-folders. The output folders are
// matched by full path: with root C:\in, C:\in\Failed is skipped but C:\in\a\Failed is scanned.
QStringList WatchFolderEngine::ParseDirectory(const QString& given)
{
    const QString path = Clean(given);
    const QFileInfo info(path);
    if (info.isFile())
        return info.isSymLink() ? QStringList() : QStringList(path);
    if (m_root.isEmpty() || path == m_converted || path == m_failed || path == m_originals ||
        info.fileName() == QLatin1String("VIDEO_TS") || !info.isDir())
        return {};
    // Nothing outside the watched tree is ever scanned (a link or a stale notice cannot lead there).
    if (path != m_root && !path.startsWith(m_root + QDir::separator()))
        return {};
    // Watched before it is listed, so a file that arrives during the listing still raises a
    // notice.
    if (!m_watcher.directories().contains(path))
        m_watcher.addPath(path);

    static const QStringList filters = NameFilters();
    QStringList result;
    QDirIterator files(path, filters, QDir::Files | QDir::NoSymLinks);
    while (files.hasNext())
        result << Clean(files.next());
    // Folders need a pass without the name filters, since a folder called "a" would not match
    // "*.mp4".
    QDirIterator folders(path, QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    while (folders.hasNext())
        result << ParseDirectory(folders.next());
    return result;
}

WatchFolderFile* WatchFolderEngine::FindByUid(const std::string& uid) const
{
    for (WatchFolderFile* file : m_files)
        if (file->CompareUid(uid))
            return file;
    return nullptr;
}

WatchFolderFile* WatchFolderEngine::FindByPath(const QString& path) const
{
    for (WatchFolderFile* file : m_files)
        if (file->CompareFilename(path))
            return file;
    return nullptr;
}

// Deletion is deferred because callers may still hold the pointer: ForgetFile runs inside the
// file's own signal, and several loops walk a copy of m_files. The object stays valid until
// control is back in the event loop.
void WatchFolderEngine::Drop(WatchFolderFile* file)
{
    m_files.removeOne(file);
    file->deleteLater();
}

void WatchFolderEngine::AddFiles(const QStringList& paths)
{
    LOG(INFO) << "Watch Folder starts adding files to convert in paths: ";
    bool added = false;
    for (const QString& given : paths) {
        const QString path = Clean(given);
        if (WatchFolderFile* known = FindByPath(path)) {
            // A finished file whose original could not be sorted is taken again once it changed.
            const QFileInfo info(path);
            const bool finished = known->State() == WatchFolderFile::FileConverted ||
                                  known->State() == WatchFolderFile::FileFailed;
            if (!finished || (info.size() == known->SeenSize() && info.lastModified() == known->SeenModified()))
                continue;
            // Without this, Recover would find the old outcome below and could sort the changed
            // file instead of having it converted.
            m_journal.Forget(path);
            Drop(known);
        }
        LOG(INFO) << "Watch Folder adding file" << path.toStdString();
        auto* file = new WatchFolderFile(path, m_root, this);
        connect(file, &WatchFolderFile::ForgetMe, this, &WatchFolderEngine::ForgetFile);
        connect(file, &WatchFolderFile::Log, this, &WatchFolderEngine::Log);
        connect(file, &WatchFolderFile::MoveFailed, this, &WatchFolderEngine::FailedToMoveFile);
        m_files.append(file);
        // Converted or failed before the program ended, but not yet sorted: sorted now, by the
        // recorded outcome, instead of converted again.
        if (Recover(file)) {
            PostAction(file);
            continue;
        }
        added = true;
    }
    if (added)
        RecheckFiles();
}

// A Converting entry means that no outcome was recorded, so the output on disk decides: a
// non-empty file counts as converted, while a missing or empty one returns false and the original
// is converted again. Converted and Failed entries are taken as recorded; PostAction still checks
// the output before a deletion.
bool WatchFolderEngine::Recover(WatchFolderFile* file)
{
    const WatchFolderJournal::Entry* done = m_journal.Find(file->Path());
    if (!done)
        return false;
    if (done->outcome == WatchFolderJournal::Converting) {
        // Outputs get their final name only when complete: one that is there was converted.
        const QFileInfo output(done->output);
        if (done->output.isEmpty() || !output.isFile() || output.size() <= 0)
            return false;
        LOG(INFO) << "Watch Folder found " << file->Path().toStdString() << " converted in an earlier run";
        file->SetState(WatchFolderFile::FileConverted);
        Log(Tr("Conversion is completed: %1").arg(file->FileName()), LogPositive);
    } else {
        LOG(INFO) << "Watch Folder sorts " << file->Path().toStdString() << ", finished in an earlier run";
        file->SetState(done->outcome == WatchFolderJournal::Converted ? WatchFolderFile::FileConverted
                                                                      : WatchFolderFile::FileFailed);
    }
    file->HasModifications();
    file->SetOutputPath(done->output);
    return true;
}

void WatchFolderEngine::RecordBatch()
{
    // The name each output will get, as the run chooses it: the wanted one, or the first free one
    // beside it that no earlier output of the batch takes.
    PathList taken;
    for (WatchFolderFile* file : m_files) {
        if (file->State() != WatchFolderFile::FileReady || file->Uid().empty())
            continue;
        const TranscoderDataItemInfo item = m_model->GetItem(file->Uid());
        if (item.GetUid().empty())
            continue;
        // If a.avi and a.mov both want a.mp4, "taken" makes the second move on to another name.
        // Otherwise two journal entries would claim one output, and Recover could take one file's
        // result as proof for the other.
        const ioPath output = MakeFreeOutputPath(item.GetDestinationFilePath(), taken);
        taken.push_back(output);
        m_journal.Record(file->Path(), WatchFolderJournal::Converting, output.ToQString());
    }
}

// Only brings the running timer forward. With 800 ms left, a request for 3000 changes nothing and
// one for 300 restarts it at 300; a request for 10 is raised to 100, so that rechecks do not
// follow each other without pause.
void WatchFolderEngine::ScheduleRecheck(qint64 inMs)
{
    inMs = std::max(inMs, MIN_RECHECK_MS);
    if (!m_recheck.isActive() || m_recheck.remainingTime() > inMs)
        m_recheck.start(int(inMs));
}

void WatchFolderEngine::RecheckFiles()
{
    qint64 nextCheck = -1;
    const QList<WatchFolderFile*> files = m_files;
    for (WatchFolderFile* file : files) {
        if (file->State() != WatchFolderFile::FileNew)
            continue;
        if (m_startSent) {
            // Found again by the scan that follows the run.
            Drop(file);
            continue;
        }
        LOG(INFO) << "Watch Folder checking file" << file->Path().toStdString();
        if (!file->Exists()) {
            LOG(INFO) << "file has been deleted or moved";
            Drop(file);
            continue;
        }
        const bool changed = file->HasModifications();
        const qint64 waited = file->UnchangedForMs();
        if (changed || waited < m_options.settleMs || !file->CanOpen()) {
            LOG(INFO) << "file has been modified";
            // With a 5000 ms delay, a file unchanged for 2000 ms is looked at again in 3000. One
            // that just changed, or has settled but will not open, waits the full 5000, as
            // subtracting would leave the latter zero or less. The shortest wait of all files sets
            // the timer.
            const qint64 wait = changed || waited >= m_options.settleMs ? m_options.settleMs : m_options.settleMs - waited;
            nextCheck = nextCheck < 0 ? wait : std::min(nextCheck, wait);
            continue;
        }
        LOG(INFO) << "File ready to open";
        PrepareFile(file);
    }
    // Every file still settling is looked at again; none waits for a later notice.
    if (nextCheck >= 0)
        ScheduleRecheck(nextCheck);
}

// State and clock come before the signal: a directly connected receiver runs inside the emit,
// HandleItemAdded accepts only a file in FileSentToModel, and CheckHandOvers passes over one whose
// clock is not running.
void WatchFolderEngine::PrepareFile(WatchFolderFile* file)
{
    file->SetState(WatchFolderFile::FileSentToModel);
    file->HandedOver().start();
    emit ConvertFile(file->Path());
}

// The result starts with a separator and can be appended to an output folder: with root C:\in,
// C:\in\a\b.avi gives \a\b.avi. A path that does not begin with the root is reduced to its file
// name.
QString WatchFolderEngine::Relative(const QString& path) const
{
    return path.startsWith(m_root) ? path.mid(m_root.size()) : QDir::separator() + QFileInfo(path).fileName();
}

void WatchFolderEngine::HandleItemAdded(const std::string& uid)
{
    if (!m_model)
        return;
    const TranscoderDataItemInfo item = m_model->GetItem(uid);
    if (item.GetUid().empty())
        return;
    WatchFolderFile* file = FindByPath(Clean(item.GetSourcePath().ToQString()));
    // Only a file that was handed over and has no uid yet is tied to the item. A second item for
    // the same path is left alone, as is one whose file is still new.
    if (!file || file->State() != WatchFolderFile::FileSentToModel || !file->Uid().empty())
        return;
    file->SetUid(uid);
    const QString relative = Relative(file->Path());
    const QString destination = QFileInfo(m_converted + relative).absolutePath();
    // The converted file keeps the original's place in the sub-folder tree.
    QDir().mkpath(destination);
    m_model->SetAutoConvertFlag(uid, true);
    m_model->SetItemDestinationDirectoryPath(ioPath().innerFrom(QDir::toNativeSeparators(destination)), uid);
    m_model->UpdateIndividualPresetForItem(uid, nullptr);
    LOG(INFO) << "File " << relative.toStdString() << " added to model";
    // The item may have been analysed before this notice was handled.
    HandleItemChanged(uid);
}

void WatchFolderEngine::MarkFailed(WatchFolderFile* file, const QString& errorText)
{
    // The uid is passed on with the new state because Remove has to find the file by it once the
    // item has left the list.
    file->SetState(WatchFolderFile::FileFailed, file->Uid());
    m_journal.Record(file->Path(), WatchFolderJournal::Failed, QString());
    Log(Tr("Conversion is failed: %1").arg(file->FileName()), LogNegative);
    m_lastSuccess = false;
    m_lastError = errorText;
    if (m_showTrayMessages)
        emit ShowTrayMessage(Tr("Conversion failed"), Tr("%1 conversion is failed").arg(file->FileName()));
}

void WatchFolderEngine::HandleItemChanged(const std::string& uid)
{
    if (!m_model)
        return;
    const TranscoderDataItemInfo item = m_model->GetItem(uid);
    if (item.GetUid().empty())
        return;
    WatchFolderFile* file = FindByUid(uid);
    if (!file)
        return;
    const auto status = item.GetStatus();
    if (status == ITranscoderDataItemInfo::STATUS_READY && file->State() == WatchFolderFile::FileSentToModel) {
        file->SetState(WatchFolderFile::FileReady, uid);
        LOG(INFO) << "File " << file->Path().toStdString() << " is ready";
    } else if ((status == ITranscoderDataItemInfo::STATUS_CANNOT_OPEN || status == ITranscoderDataItemInfo::STATUS_DAMAGED ||
                status == ITranscoderDataItemInfo::STATUS_COPY_PROTECTED) &&
               (file->State() == WatchFolderFile::FileSentToModel || file->State() == WatchFolderFile::FileReady)) {
        LOG(INFO) << "File " << file->Path().toStdString() << " has faild analysis or drm protected";
        MarkFailed(file, m_errorText ? m_errorText(item) : QString());
        // The original is not sorted here: when the model reports the item as removed, Remove runs
        // PostAction, so the file is moved only after its item has left the list.
        emit RemoveFile(uid);
    } else {
        return;
    }
    TryStartBatch();
}

void WatchFolderEngine::TryStartBatch()
{
    if (m_enabled && m_model)
        HandleModelStatus(m_model->GetStatus());
}

// When none of the four bits is set, a cycle ends: the start flag is cleared and a fresh scan
// begins. Of these bits, READY must be the only one set for a batch to start; READY with RUNNING
// just keeps the watcher off. m_startSent blocks a second start when READY is reported again
// before the list has emptied.
void WatchFolderEngine::HandleModelStatus(unsigned status)
{
    if (!m_enabled)
        return;
    LOG(INFO) << "New model state is: " << status << " and watch folder has " << m_files.size() << " files inside";
    if ((status & (BUSY | READY | RUNNING | PAUSED)) == 0) {
        m_startSent = false;
        Start();
        return;
    }
    Stop();
    if ((status & (BUSY | RUNNING | PAUSED)) != 0)
        return;
    if ((status & READY) == 0 || m_startSent) {
        LOG(INFO) << "Model has no items or conversion signal already sent";
        return;
    }
    const QList<WatchFolderFile*> files = m_files;
    for (WatchFolderFile* file : files) {
        // One file still being added or analysed holds the whole batch back; HandleItemChanged and
        // CheckHandOvers return here through TryStartBatch once it is resolved. Unsettled files
        // are dropped and left to the scan after the run.
        if (file->State() == WatchFolderFile::FileSentToModel)
            return;
        if (file->State() == WatchFolderFile::FileNew)
            Drop(file);
    }
    LOG(INFO) << "Model is ready to convert. Starting conversion";
    // Has to be written before the run starts, so that outputs finished before a sudden end can be
    // matched to their originals.
    RecordBatch();
    m_startSent = true;
    RefreshOutputs();
    emit StartConvertation();
}

void WatchFolderEngine::CheckHandOvers()
{
    const QList<WatchFolderFile*> files = m_files;
    bool gaveUp = false;
    // Covers only files without a uid: once an item is tied, its analysis has no time limit here.
    // With the default 60000 ms and a check every 1000 ms, a file is given up after roughly 60 to
    // 61 seconds.
    for (WatchFolderFile* file : files) {
        if (file->State() != WatchFolderFile::FileSentToModel || !file->Uid().empty() || !file->HandedOver().isValid() ||
            file->HandedOver().elapsed() < m_options.handOverTimeoutMs)
            continue;
        // The list never took the file (an input it cannot add): it is sorted as failed instead of
        // holding back every later batch.
        LOG(WARNING) << "File " << file->Path().toStdString() << " was never added to the conversion list";
        MarkFailed(file, Tr("The file could not be added for conversion."));
        // There is no item whose removal would lead to this step, so it is called directly.
        PostAction(file);
        gaveUp = true;
    }
    if (gaveUp)
        TryStartBatch();
}

void WatchFolderEngine::HandleTaskComplete(const std::string& uid)
{
    WatchFolderFile* file = FindByUid(uid);
    if (!file || !m_model)
        return;
    LOG(INFO) << "Model said the conversion of " << file->Path().toStdString() << " is finished";
    const TranscoderDataItemInfo item = m_model->GetItem(uid);
    if (item.GetUid().empty())
        return;
    const auto status = item.GetStatus();
    if (Converted(status)) {
        file->SetState(WatchFolderFile::FileConverted, uid);
        const QString output = item.GetDestinationFilePath().ToQString();
        file->SetOutputPath(output);
        // Recorded before the removal is requested: if the program ends in between, a later scan
        // finds this entry and sorts the original without converting it again.
        m_journal.Record(file->Path(), WatchFolderJournal::Converted, output);
        m_lastOutput = output;
        m_lastSuccess = true;
        if (m_showTrayMessages)
            emit ShowTrayMessage(Tr("Conversion success"),
                                 Tr("%1 conversion is successfully completed").arg(file->FileName()));
        LOG(INFO) << "Conversion of " << file->FileName().toStdString() << " success!";
        Log(Tr("Conversion is completed: %1").arg(file->FileName()), LogPositive);
    } else if (status == ITranscoderDataItemInfo::STATUS_FAILED) {
        LOG(INFO) << "Conversion of " << file->FileName().toStdString() << " failed.";
        MarkFailed(file, m_errorText ? m_errorText(item) : QString());
    }
    LOG(INFO) << "Removing file " << file->FileName().toStdString() << "from model";
    // Also sent for any other status, where the file keeps its state: Remove then drops a
    // FileReady file unsorted, and a later scan can take it up again.
    emit RemoveFile(uid);
}

void WatchFolderEngine::Remove(const std::string& uid)
{
    WatchFolderFile* file = FindByUid(uid);
    if (!file)
        return;
    LOG(INFO) << "File " << file->FileName().toStdString() << " has been deleted from model. Preform post-action";
    const auto state = file->State();
    if (state == WatchFolderFile::FileNew || state == WatchFolderFile::FileSentToModel ||
        state == WatchFolderFile::FileReady) {
        // Not finished: left where it is; the next scan finds it again.
        Drop(file);
        return;
    }
    PostAction(file);
}

// With root C:\in, a converted C:\in\a\b.avi goes to C:\in\Original files\a\b.avi, and a failed
// one to the same place below Failed. An empty destination stands for deletion and is passed only
// for a converted file, with moving switched off and a non-empty output on disk. Clean also folds
// the doubled separator that the joining leaves.
void WatchFolderEngine::PostAction(WatchFolderFile* file)
{
    if (file->State() == WatchFolderFile::FileConverted && !m_moveOriginals) {
        // An original goes only when its converted file is there and holds something.
        const QFileInfo output(file->OutputPath());
        if (file->OutputPath().isEmpty() || !output.isFile() || output.size() <= 0) {
            LOG(WARNING) << "The converted file of " << file->Path().toStdString()
                         << " is missing or empty; the original is kept as failed";
            file->SetState(WatchFolderFile::FileFailed, file->Uid());
        }
    }
    const bool converted = file->State() == WatchFolderFile::FileConverted;
    const QString destination =
        Clean((converted ? m_originals : m_failed) + QDir::separator() + Relative(file->Path()));
    file->Move(converted && !m_moveOriginals ? QString() : destination);
}

void WatchFolderEngine::ForgetFile()
{
    auto* file = qobject_cast<WatchFolderFile*>(sender());
    if (!file)
        return;
    LOG(INFO) << "Post actions for " << file->FileName().toStdString() << " completed. Good bye, silly file.";
    // The entry is kept until the file reports its sorting as done; if the program ends earlier,
    // Recover can still pick up the outcome.
    m_journal.Forget(file->Path());
    Drop(file);
}

void WatchFolderEngine::ForgetDirectory(const QString& path)
{
    // The watcher knows folders in the form ParseDirectory gave it, while DirRemover reports them
    // with forward slashes, so the path has to be cleaned to match.
    m_watcher.removePath(Clean(path));
}

} // namespace WatchFolder
} // namespace Brenic
