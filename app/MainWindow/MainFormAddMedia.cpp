// The main window's add-media paths: the dialogs and their filters, the add-media menu with its DVD
// submenu, dropped files, and the collection of files, folders and DVDs into add requests.
#include "MainWindow/MainForm.h"

#include "MainWindow/MediaPathCollector.h"
#include "core/CallStack.h"
#include "core/FileUtils.h"
#include "engine/EngineSettings.h"
#include "framework/ISettingsManager.h"
#include "media/Localization.h"
#include "presets/FormatConfiguration.h"
#include "presets/IFormatFile.h"
#include "ui_MainForm.h"
#include "util/MountedDVD.h"
#include "util/Pictures.h"
#include "widgets/StandardDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <boost/throw_exception.hpp>
#include <glog/logging.h>
#include <stdexcept>

namespace Brenic {

namespace {

const std::string& VideoGroup()
{
    return Conf::IFormatFile::GROUP_ALL_VIDEO;
}
const std::string& AudioGroup()
{
    return Conf::IFormatFile::GROUP_ALL_AUDIO;
}
const std::string& ImagesGroup()
{
    return Conf::IFormatFile::GROUP_ALL_IMAGES;
}

// The start folder of these dialogs until one is remembered under their settings key. Qt gives an
// empty string when the platform has no such location.
QString MoviesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

QString PicturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

// The name patterns a folder search looks for: every video, audio and image extension.
const QStringList& FolderSearchPatterns(const MainForm& form)
{
    // Built at the first call and then kept for the rest of the process, so later calls return the
    // same list without asking the format configuration again.
    static const QStringList patterns = form.GetGroupFilterAsList(VideoGroup()) +
                                        form.GetGroupFilterAsList(AudioGroup()) +
                                        form.GetGroupFilterAsList(ImagesGroup());
    return patterns;
}

// Appends "*.ext " for each of the group's extensions, in the format configuration's order.
void FormatExtensionList(const std::string& group, QString& text)
{
    for (const std::string& extension : Conf::GetSupportedFormatExtensions(group))
        text += "*." + QString::fromUtf8(extension.c_str()) + " ";
}

} // namespace

QString MainForm::GetGroupExtFilter(const std::string& group) const
{
    QString filter = QString::fromUtf8(m_localization->Translate(group).c_str()) + " (";
    const std::string tip = Conf::GetFormatExtentionTip(group);
    if (!tip.empty())
        filter += QString::fromUtf8(tip.c_str()) + ") (";
    FormatExtensionList(group, filter);
    return filter + ")";
}

// Entries are separated by ";;", as Qt expects. The combined entry comes first, and OpenMediaFiles
// relies on that when it picks the entry to start on. An extension that belongs to two groups is
// listed twice in the combined entry.
QString MainForm::GetExtFilterForDialog(const std::vector<std::string>& groups) const
{
    QString filter = tr("All Media Files (*.mp4;*.avi;*.mp3;...)") + " (";
    for (const std::string& group : groups)
        FormatExtensionList(group, filter);
    filter += ");;";
    for (const std::string& group : groups)
        filter += GetGroupExtFilter(group) + ";;";
    filter += tr("All Files") + " (*.*);;";
    // Every entry was added with its separator, so the last ";;" is cut off here; otherwise the
    // filter would end in an empty entry.
    filter.chop(2);
    return filter;
}

QStringList MainForm::GetGroupFilterAsList(const std::string& group) const
{
    QStringList patterns;
    for (const std::string& extension : Conf::GetSupportedFormatExtensions(group))
        patterns << "*." + QString::fromUtf8(extension.c_str());
    return patterns;
}

QString MainForm::LastFolder(const std::string& key, const QString& defaultFolder) const
{
    if (!m_settings)
        return defaultFolder;
    // The default goes through UTF-8 and back, so a folder name with non-Latin letters survives
    // whether it was stored or is the fallback.
    return QString::fromUtf8(m_settings->GetString(key, defaultFolder.toUtf8().toStdString()).c_str());
}

void MainForm::RememberFolder(const std::string& key, const QString& folder)
{
    if (m_settings)
        m_settings->SetString(key, folder.toUtf8().toStdString());
}

void MainForm::OpenMediaFiles(const std::vector<std::string>& groups, const std::string& selectedGroup,
                              const std::string& folderKey, const QString& defaultFolder)
{
    (void)selectedGroup;
    // The dialog starts on the entry of every kind the program reads: on the entry of one kind it
    // hides the others' files and refuses a typed name of another kind without a word.
    const QString filter = GetExtFilterForDialog(groups);
    // Takes the text before the first ";;", which is the combined entry. It has to equal an entry
    // of the filter exactly for the dialog to preselect it.
    QString selectedFilter = filter.section(QStringLiteral(";;"), 0, 0);
    const QStringList files = Gui::StandardDialogs::getOpenFileNames(
        this, tr("Open File"), LastFolder(folderKey, defaultFolder), filter, &selectedFilter,
        QFileDialog::HideNameFilterDetails);
    // A cancelled dialog must stop here, since AddFiles throws for an empty list.
    if (files.isEmpty())
        return;
    AddFiles(files);
    // One folder is kept for each key: that of the first file, even if more were chosen.
    RememberFolder(folderKey, QFileInfo(files.first()).absolutePath());
}

void MainForm::OnAddVideoClicked()
{
    OpenMediaFiles({VideoGroup(), AudioGroup(), ImagesGroup()}, VideoGroup(), Settings::lastVideoDirectory,
                   MoviesFolder());
}

void MainForm::OnAddAudioClicked()
{
    OpenMediaFiles({VideoGroup(), AudioGroup(), ImagesGroup()}, AudioGroup(), Settings::lastAudioDirectory,
                   MoviesFolder());
}

void MainForm::OnAddImageClicked()
{
    // Every kind, as the other dialogs: a picture folder may hold the clips and songs to add too.
    OpenMediaFiles({VideoGroup(), AudioGroup(), ImagesGroup()}, ImagesGroup(), Settings::lastImageDirectory,
                   PicturesFolder());
}

void MainForm::OnAddFolderClicked()
{
    const QString start = LastFolder(Settings::lastAddFolderDirectory, MoviesFolder());
    // A window kept above the others would hide the dialog.
    const bool onTop = isVisible() && (windowFlags() & Qt::WindowStaysOnTopHint);
    // Taken before the flags change, so that the second setWindowFlags restores exactly what the
    // window had.
    const Qt::WindowFlags flags = windowFlags();
    if (onTop) {
        // setWindowFlags hides a visible window, so each change is followed by show(). The swap is
        // made only for a visible window, which keeps a hidden one from appearing.
        setWindowFlags(flags & ~Qt::WindowStaysOnTopHint);
        show();
    }
    const QString folder =
        Gui::StandardDialogs::getExistingDirectory(this, tr("Add Folder"), start, QFileDialog::ShowDirsOnly);
    if (onTop) {
        setWindowFlags(flags);
        show();
    }
    if (folder.isNull())
        return;
    // Remembers the parent of the chosen folder, so the next dialog opens among its neighbours:
    // after /media/clips it starts in /media.
    RememberFolder(Settings::lastAddFolderDirectory, QFileInfo(folder).absolutePath());
    AddFiles({folder});
}

void MainForm::OnAddDVDClicked()
{
    const QString folder = Gui::StandardDialogs::getDVDDirectory(
        this, tr("Open DVD"), LastFolder(Settings::lastDVDDirectory, MoviesFolder()), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        OnAddDVD(folder);
}

void MainForm::OnAddDVD(const QString& folder)
{
    if (folder.isEmpty())
        return;
    emit AddDVD(ioPath(folder.toUtf8().toStdString()));
}

void MainForm::InitAddMediaMenu()
{
    m_addMediaMenu->clear();
    // The captions are looked up in the "MainFormClass" translation context, not in the one tr()
    // uses here, so their English texts must match the entries there.
    const auto add = [this](const char* text, const char* picture, void (MainForm::*slot)()) {
        QAction* action =
            m_addMediaMenu->addAction(Util::PictureIcon(picture), QCoreApplication::translate("MainFormClass", text));
        connect(action, &QAction::triggered, this, slot);
    };
    add("Add Video", ":/TopPanel/add_video.png", &MainForm::OnAddVideoClicked);
    add("Add Audio", ":/TopPanel/add_audio.png", &MainForm::OnAddAudioClicked);
    add("Add Image", ":/TopPanel/add_image.png", &MainForm::OnAddImageClicked);
    QMenu* dvdMenu = m_addMediaMenu->addMenu(Util::PictureIcon(":/TopPanel/add_dvd.png"),
                                             QCoreApplication::translate("MainFormClass", "Add DVD"));
    dvdMenu->setObjectName("addDvdMenu");
    AddDVDMenu(dvdMenu);
}

void MainForm::AddDVDMenu(QMenu* menu)
{
    // Emptied first, so that each call lists the discs mounted at that moment and repeats no
    // entry.
    menu->clear();
    PathList entries = Util::MountedDVD();
    const std::string remembered = m_settings ? m_settings->GetString(Settings::lastDVDDirectory, std::string())
                                              : std::string();
    if (!remembered.empty()) {
        // The remembered folder may be the VIDEO_TS folder itself. It is reduced to the folder
        // above so that it can be compared with the mounted volumes, and a disc that is both
        // mounted and remembered appears once.
        const ioPath folder = Core::RemoveDirectorySuffixIfRequired(ioPath(remembered), "VIDEO_TS");
        // The comparison is by exact text, so two spellings of one folder count as different
        // entries.
        const bool mounted = std::any_of(entries.begin(), entries.end(), [&](const ioPath& volume) {
            return volume.utf8string() == folder.utf8string();
        });
        if (!mounted)
            entries.push_back(folder);
    }
    for (const ioPath& entry : entries) {
        QString caption = entry.ToQString();
        // Only an entry that is a whole root, such as a drive, gets the disc label after its path;
        // a folder below a root is shown by its path alone.
        if (entry == entry.root_path())
            caption += Util::DVDLabel(entry);
        const QString target = Core::AddDirectorySuffixIfRequired(entry, "VIDEO_TS").ToQString();
        QAction* action = menu->addAction(caption);
        // The target is captured by value, because the action is triggered long after this loop
        // has ended.
        connect(action, &QAction::triggered, this, [this, target] { OnAddDVD(target); });
    }
    connect(menu->addAction(tr("Load DVD Folder")), &QAction::triggered, this, &MainForm::OnAddDVDClicked);
}

void MainForm::AddFile(const QString& path)
{
    AddFiles(QStringList{path});
}

void MainForm::AddFiles(const QStringList& files)
{
    if (files.isEmpty())
        BOOST_THROW_EXCEPTION(AddStack(std::logic_error("Add list files is empty.")));
    // The request is queued even when nothing else is running, so that one path handles both cases
    // and the order holds.
    m_pendingAdds.append(files);
    AddPendingFiles();
}

// Takes requests off the queue until it is empty or one needs the worker. With a folder and then a
// single file queued, the folder starts the worker and the loop returns; the worker's callback
// announces the folder's files and calls this method again, which then announces the single file.
void MainForm::AddPendingFiles()
{
    // Requests made while one is being searched or announced wait for it (announcing may run the
    // event loop, in the list's receivers), so they are announced in the order they were made.
    if (m_announcing || m_collector->IsRunning())
        return;
    while (!m_pendingAdds.isEmpty()) {
        const QStringList paths = m_pendingAdds.takeFirst();
        if (MediaPathCollector::WantsWorker(paths)) {
            m_ui->centralWidget->setCursor(Qt::BusyCursor);
            // The callback resumes the queue, which works only if the collector no longer reports
            // itself as running by then. The busy cursor is removed before the announcement, so
            // receivers do not work under it.
            m_collector->Start(paths, FolderSearchPatterns(*this), [this](const MediaPathCollector::Result& found) {
                m_ui->centralWidget->unsetCursor();
                AnnounceCollected(found.dvdFolders, found.paths);
                AddPendingFiles();
            });
            return;
        }
        // A short list is collected right here with nothing to interrupt it, so the cancel flag
        // that Collect asks for stays false.
        static const std::atomic<bool> notCancelled{false};
        const MediaPathCollector::Result found = MediaPathCollector::Collect(paths, FolderSearchPatterns(*this), notCancelled);
        AnnounceCollected(found.dvdFolders, found.paths);
    }
}

void MainForm::AnnounceCollected(const QStringList& dvdFolders, const PathList& paths)
{
    // Raises m_announcing for the length of this call and lowers it on every way out, including an
    // exception from a receiver. If it stayed raised, AddPendingFiles would return at once from
    // then on and no further request would be announced.
    struct Announcing {
        bool& flag;
        explicit Announcing(bool& f) : flag(f) { flag = true; }
        ~Announcing() { flag = false; }
    } announcing(m_announcing);

    for (const QString& folder : dvdFolders)
        OnAddDVD(folder);
    // Two or more files travel in one AddListItems, a single file in AddItem, and a request that
    // held only DVDs or nothing usable emits neither.
    if (paths.size() >= 2)
        emit AddListItems(paths);
    else if (paths.size() == 1)
        emit AddItem(paths.front());
}

bool MainForm::HandleFileDrag(const std::string&)
{
    return true;
}

bool MainForm::HandleFileDrop(const std::string& path)
{
    // Only the first path of a drop starts the timer. Three files dropped together give one timer
    // and three stored paths, and so a single AddFiles call once control returns to the event
    // loop.
    if (!m_dropPending) {
        m_dropPending = true;
        QTimer::singleShot(0, this, &MainForm::OnFilesDropped);
    }
    m_droppedPaths << QString::fromUtf8(path.c_str(), int(path.size()));
    return true;
}

void MainForm::OnFilesDropped()
{
    // The flag and the list are reset before AddFiles runs, because announcing may let further
    // drops in; these then start a timer and a list of their own.
    m_dropPending = false;
    QStringList paths;
    paths.swap(m_droppedPaths);
    // URLs that are no local files arrive as empty paths.
    paths.removeAll(QString());
    // Nothing may be left after the empty paths are removed, and AddFiles does not accept an empty
    // list.
    if (!paths.isEmpty())
        AddFiles(paths);
}

} // namespace Brenic
