/*
 * Copies files into media folders on one background thread, in the order they were queued.
 * ExportFile queues a path and starts the thread if needed; Run takes paths off the queue and
 * ExportOne copies each one, telling the listeners through Report. One mutex guards the queue,
 * flags, listeners, failure texts and question, and it is released before copying or calling
 * outside code. The destructor lets the thread finish what is queued before it joins.
 */
#include "exporter/ITunesExportModule.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <glog/logging.h>

#include <set>

namespace Brenic {
namespace MediaExporter {

namespace {

// Writable and a folder (created when missing).
bool UsableFolder(const ioPath& folder)
{
    if (folder.empty())
        return false;
    const QString path = folder.ToQString();
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // ends here.
    if (!QDir().mkpath(path))
        return false;
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

// "clip.mp4" -> "clip(1).mp4", "clip(2).mp4", ...: the first name not taken in the folder.
QString FreeName(const QDir& dir, const QString& fileName)
{
    if (!dir.exists(fileName))
        return fileName;
    const QFileInfo info(fileName);
    // Only the last suffix is split off: "my.clip.mp4" gives the base "my.clip" and the suffix
    // ".mp4", so the first candidate is "my.clip(1).mp4". A name without a suffix gets no trailing
    // dot.
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    for (int i = 1;; ++i) {
        const QString candidate = QString("%1(%2)%3").arg(base).arg(i).arg(suffix);
        if (!dir.exists(candidate))
            return candidate;
    }
}

} // namespace

ITunesExportModule::Folders ITunesExportModule::DefaultFolders()
{
    Folders f;
    f.videos = ioPath::FromQString(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    f.music = ioPath::FromQString(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    f.pictures = ioPath::FromQString(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    return f;
}

ITunesExportModule::ITunesExportModule(Folders folders) : m_folders(std::move(folders))
{
    // Sets m_ready from the start; this touches the disk and may create the folders.
    Refresh();
}

ITunesExportModule::~ITunesExportModule()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Changed under the mutex so that the thread cannot miss it between testing its wait
        // condition and going to sleep.
        m_stop = true;
    }
    m_wake.notify_all();
    // Started by the first file to copy.
    if (m_thread.joinable())
        m_thread.join();
    // The widget belongs to whatever menu took it; delete it only while nobody has.
    if (m_widget && !m_widget->parent())
        delete m_widget.data();
}

void ITunesExportModule::AddListener(IExportModuleEventListener* listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (listener)
        m_listeners.push_back(listener);
}

bool ITunesExportModule::IsReady() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ready;
}

void ITunesExportModule::SetOutputPreset(const SP<const Conf::IPreset>&)
{
    // The target folder follows each file's own kind, so the preset changes nothing here.
}

void ITunesExportModule::ExportFile(const ioPath& path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(path);
        // A new attempt forgets the old reason, so GetFailureReason does not report an earlier
        // failure for it.
        m_failures.erase(path);
        // The copying thread starts with the first file: most runs copy none.
        if (!m_thread.joinable() && !m_stop)
            m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_all();
}

void ITunesExportModule::Flush()
{
    // Queued files are copied as soon as they arrive; there is nothing held back to release.
    m_wake.notify_all();
}

bool ITunesExportModule::IsEnabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enabled;
}

void ITunesExportModule::SetEnabled(bool enabled)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_enabled = enabled;
    }
    // setChecked emits toggled, which calls SetEnabled again. The comparison ends that loop, and
    // the lock must already be released because the nested call takes the same non-recursive
    // mutex.
    if (m_widget && m_widget->isChecked() != enabled)
        m_widget->setChecked(enabled);
}

QWidget* ITunesExportModule::GetOptionWidget()
{
    if (!m_widget) {
        m_widget = new QCheckBox(QCoreApplication::translate("ITunesExportModule", "Add to media library"));
        // Set before the signal is connected, so the initial state does not come back as a change
        // by the user.
        m_widget->setChecked(IsEnabled());
        QObject::connect(m_widget.data(), &QCheckBox::toggled, [this](bool on) { SetEnabled(on); });
    }
    return m_widget;
}

void ITunesExportModule::GetNameAndParameters(std::string& name, std::map<std::string, std::string>& parameters) const
{
    name = "iTunes";
    parameters.clear();
}

bool ITunesExportModule::CanContinueWithout()
{
    std::function<bool()> question;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied so that the question runs without the lock. It may take long, and one that calls
        // back into this module would otherwise deadlock.
        question = m_question;
    }
    return question ? question() : true;
}

void ITunesExportModule::SetContinueQuestion(std::function<bool()> question)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_question = std::move(question);
}

void ITunesExportModule::Refresh()
{
    // The disk checks run before the lock is taken, so slow folders do not hold up other callers.
    // The pictures folder is not needed for readiness; the music folder is not tried when the
    // videos folder is unusable.
    const bool ready = UsableFolder(m_folders.videos) && UsableFolder(m_folders.music);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ready = ready;
}

ioPath ITunesExportModule::TargetFolderFor(const ioPath& file) const
{
    static const std::set<std::string> audio = {".mp3", ".m4a", ".aac", ".flac", ".wav", ".ogg", ".oga", ".opus",
                                                ".ac3", ".wma", ".aif", ".aiff", ".mka", ".amr", ".m4r"};
    static const std::set<std::string> images = {".jpg", ".jpeg", ".png", ".bmp", ".tif", ".tiff", ".webp"};
    std::string ext = file.extension().utf8string();
    // Lower case makes "Song.MP3" match ".mp3". The cast keeps bytes above 127 from reaching
    // tolower as negative values, which would be undefined.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (audio.count(ext))
        return m_folders.music;
    // An image goes to the videos folder when no pictures folder is set, as does any extension
    // found in neither list.
    if (images.count(ext) && !m_folders.pictures.empty())
        return m_folders.pictures;
    return m_folders.videos;
}

std::string ITunesExportModule::GetFailureReason(const ioPath& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_failures.find(path);
    return it == m_failures.end() ? std::string() : it->second;
}

void ITunesExportModule::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue is not enough: the last file has already left it while it is still being
    // copied.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void ITunesExportModule::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // Stopping alone does not end the loop; files still in the queue are copied first.
        if (m_stop && m_queue.empty())
            break;
        const ioPath path = m_queue.front();
        m_queue.pop_front();
        // Set in the same locked section that removes the path, so WaitUntilIdle never sees an
        // empty queue and an idle thread while this file is pending.
        m_busy = true;
        // ExportOne must run unlocked, since it takes the mutex itself to report and to store
        // failures. Callers can also queue more files during a long copy.
        lock.unlock();
        ExportOne(path);
        lock.lock();
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
    m_idle.notify_all();
}

void ITunesExportModule::Report(const ioPath& path, ExporterTask::State state)
{
    std::vector<IExportModuleEventListener*> listeners;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Listeners are called from a copy of the list, outside the lock, so they may call back
        // into the module, for example to read the failure reason. The pointers are not owned and
        // must stay valid while files are being exported.
        listeners = m_listeners;
    }
    for (IExportModuleEventListener* l : listeners)
        l->FileStateChanged(path, MODULE_ID, state);
}

void ITunesExportModule::ExportOne(const ioPath& path)
{
    Report(path, ExporterTask::STATE_IN_PROGRESS);
    auto fail = [&](ExporterTask::State state, const std::string& reason) {
        LOG(WARNING) << "Export of \"" << path.utf8string() << "\" failed: " << reason;
        {
            // The reason is stored before the state is reported, so a listener can fetch it from
            // within its callback.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failures[path] = reason;
        }
        Report(path, state);
    };

    const QFileInfo source(path.ToQString());
    if (!source.isFile() || source.size() == 0) {
        fail(ExporterTask::STATE_FAILED, "the converted file is missing or empty");
        return;
    }
    const ioPath target = TargetFolderFor(path);
    // Checked again for each file because the folder may have vanished since the last Refresh.
    if (!UsableFolder(target)) {
        fail(ExporterTask::STATE_TARGET_MISSING, "the media library folder \"" + target.utf8string() +
                                                     "\" cannot be created or written");
        return;
    }
    const QDir dir(target.ToQString());
    // "clip.mp4" is first written as ".clip.mp4.part" in the target folder itself, so the final
    // step is a rename within one folder and the real name appears only on a complete copy.
    const QString partial = dir.filePath("." + source.fileName() + ".part");
    // QFile::copy refuses to overwrite, so a leftover from an interrupted run would make this copy
    // fail.
    QFile::remove(partial);
    if (!QFile::copy(source.absoluteFilePath(), partial)) {
        QFile::remove(partial);
        fail(ExporterTask::STATE_FAILED, "copying into \"" + target.utf8string() + "\" failed");
        return;
    }
    // rename() never replaces an existing file, so a name taken meanwhile just moves to the next one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The free name is looked up again on each attempt, because another program may have taken
        // the previous one.
        const QString finalPath = dir.filePath(FreeName(dir, source.fileName()));
        if (QFile::rename(partial, finalPath)) {
            LOG(INFO) << "Exported \"" << path.utf8string() << "\" to \"" << finalPath.toStdString() << "\"";
            Report(path, ExporterTask::STATE_DONE);
            return;
        }
    }
    QFile::remove(partial);
    fail(ExporterTask::STATE_FAILED, "the copy could not be given its name in \"" + target.utf8string() + "\"");
}

} // namespace MediaExporter
} // namespace Brenic
