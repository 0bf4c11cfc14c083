#include "WatchFolder/WatchFolder.h"

#include "core/AppLocations.h"
#include "engine/EngineSettings.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "widgets/StandardDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <glog/logging.h>
#include <limits>

namespace Brenic {
namespace WatchFolder {

namespace {
QString& LockPathOverride()
{
    static QString path;
    return path;
}

std::shared_ptr<App::ISettingsManager> MainSettings()
{
    const App::Application* app = App::Application::Instance();
    return app ? app->GetSettingsManager() : nullptr;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("WatchFolder", text);
}
} // namespace

WatchFolder& WatchFolder::GetInstance()
{
    static WatchFolder instance;
    return instance;
}

void WatchFolder::SetLockFilePath(const QString& path)
{
    LockPathOverride() = path;
}

QString WatchFolder::LockFilePath()
{
    if (!LockPathOverride().isEmpty())
        return LockPathOverride();
    const QString folder = Core::AppLocations::GetLocations().dataDirectory.ToQString();
    QDir().mkpath(folder);
    return folder + "/watchfolder.lock";
}

bool WatchFolder::IsWatchFolderAvailable() const
{
    if (m_lock)
        return true;
    QLockFile probe(LockFilePath());
    probe.setStaleLockTime(std::numeric_limits<int>::max());
    if (!probe.tryLock(0))
        return false;
    probe.unlock();
    return true;
}

bool WatchFolder::IsWatchFolderConfigured() const
{
    return !GetWatchedFolder().isEmpty();
}

QString WatchFolder::GetWatchedFolder() const
{
    const std::shared_ptr<App::ISettingsManager> settings = MainSettings();
    return settings ? QString::fromStdString(settings->GetString(Settings::watchFolderDirectory, std::string()))
                    : QString();
}

void WatchFolder::Enable(bool enable)
{
    if (enable == IsEnabled())
        return;
    if (enable) {
        auto lock = std::make_unique<QLockFile>(LockFilePath());
        // A lock left by a process that is gone is taken over; a live holder keeps it.
        lock->setStaleLockTime(std::numeric_limits<int>::max());
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            LOG(INFO) << "Watch folder mode on";
        } else {
            App::Application* app = App::Application::Instance();
            App::AlertBox::Exec(1, QString(), Tr("Watch Folder is already running"), QMessageBox::Ok,
                                app ? app->GetMainWindow() : nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint,
                                QMessageBox::Ok);
        }
    } else {
        m_lock.reset();
        LOG(INFO) << "Watch folder mode off";
    }
    emit WatchFolderEnabled(IsEnabled());
}

void WatchFolder::Initialize(QObject* mainWindow)
{
    const bool connected =
        connect(this, SIGNAL(WatchFolderEnabled(bool)), mainWindow, SLOT(OnWatchFolderEnabled(bool))) &&
        connect(this, SIGNAL(StartConvertation()), mainWindow, SLOT(OnConvertStartClicked())) &&
        connect(mainWindow, SIGNAL(WatchFolderSettingsClicked()), this, SLOT(ShowSettingsDialog())) &&
        connect(mainWindow, SIGNAL(RestoredFromTray()), this, SLOT(OnMainFormRestored())) &&
        connect(mainWindow, SIGNAL(EnableWatchFolder()), this, SLOT(OnEnableWatchFolder())) &&
        connect(mainWindow, SIGNAL(TrayMessageClicked()), this, SLOT(OnTrayMessageClicked()), Qt::QueuedConnection) &&
        connect(mainWindow, SIGNAL(OpenWatchFolder()), this, SLOT(OnOpenWatchFolder()));
    if (!connected)
        LOG(ERROR) << "The watch folder could not be connected to the main window";
}

void WatchFolder::Initialize(QObject* mainWindow, TranscoderModel* model, SP<ClientAPI::PresetStorage> presetStorage)
{
    m_model = model;
    m_presetStorage = std::move(presetStorage);
    Initialize(mainWindow);
}

void WatchFolder::ShowSettingsDialog()
{
    if (!IsWatchFolderAvailable()) {
        Enable(true);  // explains that another process runs it
        return;
    }
    App::Application* app = App::Application::Instance();
    const QString folder = Gui::StandardDialogs::getExistingDirectory(
        app ? app->GetMainWindow() : nullptr, Tr("Choose the folder to watch"),
        IsWatchFolderConfigured() ? GetWatchedFolder() : QDir::homePath(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    if (const std::shared_ptr<App::ISettingsManager> settings = MainSettings())
        settings->SetString(Settings::watchFolderDirectory, QDir::cleanPath(folder).toStdString());
    Enable(true);
}

void WatchFolder::OnEnableWatchFolder()
{
    Enable(true);
}

void WatchFolder::OnMainFormRestored()
{
    if (IsEnabled())
        Enable(false);
}

void WatchFolder::OnOpenWatchFolder()
{
    if (IsWatchFolderConfigured())
        QDesktopServices::openUrl(QUrl::fromLocalFile(GetWatchedFolder()));
}

void WatchFolder::OnTrayMessageClicked()
{
}

} // namespace WatchFolder
} // namespace Brenic
