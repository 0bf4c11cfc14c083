#include "WatchFolder/WatchFolder.h"

#include "EngineBridge/TranscoderModelGuiErrorReporter.h"
#include "Presets/PresetItemRole.h"
#include "WatchFolder/WatchFolderInstance.h"
#include "WatchFolder/WatchFolderLogViewer.h"
#include "WatchFolder/WatchFolderSettingsDialog.h"
#include "core/AppLocations.h"
#include "engine/EngineSettings.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/ICustomizationManager.h"
#include "framework/ISettingsManager.h"
#include "util/SystemServices.h"
#include "widgets/StandardDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QStandardPaths>
#include <QTimer>
#include <glog/logging.h>
#include <limits>

namespace Brenic {
namespace WatchFolder {

namespace {
const Qt::WindowFlags FIXED_DIALOG = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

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

QString DataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DataLocation);
}

// Whether this process holds the lock (a lock file cannot tell its own holder from another).
bool s_heldHere = false;

std::unique_ptr<QLockFile> MakeLock()
{
    auto lock = std::make_unique<QLockFile>(WatchFolder::LockFilePath());
    // A lock left by a process that is gone is taken over; a live holder keeps it.
    lock->setStaleLockTime(std::numeric_limits<int>::max());
    return lock;
}
} // namespace

WatchFolder& WatchFolder::GetInstance()
{
    static WatchFolder instance;
    return instance;
}

WatchFolder::WatchFolder()
    : m_engine(std::make_unique<WatchFolderEngine>(GetLogFilename(), DataFolder() + "/watchfolder-finished.json")),
      m_door(std::make_unique<WatchFolderInstance>())
{
    connect(m_engine.get(), &WatchFolderEngine::ConvertFile, this, &WatchFolder::ConvertFile);
    connect(m_engine.get(), &WatchFolderEngine::RemoveFile, this, &WatchFolder::RemoveFile);
    connect(m_engine.get(), &WatchFolderEngine::StartConvertation, this, &WatchFolder::StartConvertation);
    connect(m_engine.get(), &WatchFolderEngine::ShowTrayMessage, this, &WatchFolder::ShowTrayMessage);
    connect(m_engine.get(), &WatchFolderEngine::LogUpdated, this, &WatchFolder::OnLogLineWritten);
    connect(m_engine.get(), &WatchFolderEngine::FailedToMoveFile, this, &WatchFolder::OnFailedToMoveFile);
    connect(m_door.get(), &WatchFolderInstance::ShowRequested, this, &WatchFolder::ShowRequested);
    m_engine->SetErrorText(&TranscoderModelGuiErrorReporter::GetErrorMessage);
    // The mode ends with the event loop, while the log can still date its last line (this object
    // itself outlives the application object).
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &WatchFolder::Shutdown);
    LOG(INFO) << "Watch Folder created";
}

WatchFolder::~WatchFolder()
{
    Shutdown();
    LOG(INFO) << "Watch Folder destroyed";
}

void WatchFolder::Shutdown()
{
    if (!m_lock)
        return;
    m_engine->SetEnabled(false);
    m_door->Close();
    m_lock.reset();
    s_heldHere = false;
}

QString WatchFolder::GetLogFilename()
{
    return DataFolder() + QDir::separator() + QStringLiteral("Log.txt");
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
    return folder + "/" + QString::fromStdString(WatchFolderMutex) + ".lock";
}

bool WatchFolder::HeldByAnotherProcess()
{
    if (s_heldHere)
        return false;
    // A holder keeps its lock file: without one nobody holds the mode, and the probe below (which
    // writes, syncs and removes a lock file) is spared to every usual start.
    if (!QFileInfo::exists(LockFilePath()))
        return false;
    std::unique_ptr<QLockFile> probe = MakeLock();
    if (!probe->tryLock(0))
        return true;
    probe->unlock();
    return false;
}

bool WatchFolder::AskRunningToShow(const QStringList& files)
{
    return WatchFolderInstance::AskToShow(LockFilePath(), files);
}

bool WatchFolder::IsWatchFolderAvailable() const
{
    return m_lock || !HeldByAnotherProcess();
}

bool WatchFolder::IsWatchFolderConfigured() const
{
    return !GetWatchedFolder().isEmpty();
}

QString WatchFolder::GetWatchedFolder() const
{
    const std::shared_ptr<App::ISettingsManager> settings = MainSettings();
    return settings ? QString::fromStdString(
                          settings->GetString(Settings::watchFolderDirectory, Settings::watchFolderDirectoryDefault))
                    : QString();
}

void WatchFolder::ShowAlreadyRunningDialog()
{
    const App::Application* app = App::Application::Instance();
    const auto customization = app ? app->GetCustomizationManager() : nullptr;
    const QString title = customization ? QString::fromStdString(customization->GetProductTitle()) : QString();
    LOG(INFO) << "Watch Folder is already running";
    App::AlertBox::Exec(1, title, Tr("Watch Folder is already running"), QMessageBox::Ok, nullptr, FIXED_DIALOG,
                        QMessageBox::Ok);
}

void WatchFolder::Enable(bool enable)
{
    if (enable == IsEnabled())
        return;
    if (enable) {
        std::unique_ptr<QLockFile> lock = MakeLock();
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            s_heldHere = true;
            m_door->Listen(LockFilePath());
        } else {
            ShowAlreadyRunningDialog();
            enable = false;
        }
    } else {
        m_door->Close();
        m_lock.reset();
        s_heldHere = false;
    }
    LOG(INFO) << "Switching state of Watch folder to" << (IsEnabled() ? 1 : 0);
    emit WatchFolderEnabled(IsEnabled());
    if (IsEnabled())
        m_engine->SetEnabled(true);
    else if (m_engine->IsEnabled())
        m_engine->SetEnabled(false);
    else
        m_engine->LogStopped();
}

void WatchFolder::Initialize(QObject* mainWindow)
{
    m_mainWindow = mainWindow;
    // One settings dialog per main window; it lives as long as the window does. It is made when
    // first needed (SettingsDialog), so that the window's start does not pay for it.
    delete m_settingsDialog;
    m_currentPreset.reset();
    m_countsLogLines = true;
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
    // The window's current preset, for a dialog made later; the copy goes with the window (its
    // pictures are not to outlive the application object, which this object does).
    if (mainWindow->metaObject()->indexOfSignal("OnCurrentPresetChanged(QListWidgetItem*)") >= 0)
        connect(mainWindow, SIGNAL(OnCurrentPresetChanged(QListWidgetItem*)), this,
                SLOT(OnCurrentPresetChanged(QListWidgetItem*)));
    connect(mainWindow, &QObject::destroyed, this, [this] {
        // A later window may have taken its place meanwhile.
        if (!m_mainWindow)
            m_currentPreset.reset();
    });
    // Older main windows may lack the slot; the request is then only logged.
    if (mainWindow->metaObject()->indexOfSlot("OnShowRequested(QStringList)") >= 0)
        connect(this, SIGNAL(ShowRequested(QStringList)), mainWindow, SLOT(OnShowRequested(QStringList)));
}

void WatchFolder::Initialize(QObject* mainWindow, TranscoderModel* model, SP<ClientAPI::PresetStorage> presetStorage)
{
    LOG(INFO) << "Watch Folder initialization";
    m_model = model;
    m_presetStorage = std::move(presetStorage);
    m_engine->SetModel(model);
    Initialize(mainWindow);
    emit WatchFolderEnabled(false);
    LOG(INFO) << "Watch Folder initialization complete";
    InitSettings();
}

void WatchFolder::InitSettings()
{
    LOG(INFO) << "Loading settings from registry";
    const std::shared_ptr<App::ISettingsManager> settings = MainSettings();
    if (!settings)
        return;
    m_engine->SetMoveOriginals(
        settings->GetBool(Settings::watchFolderMoveOriginals, Settings::watchFolderMoveOriginalsDefault));
    m_engine->SetShowTrayMessages(
        settings->GetBool(Settings::watchFolderShowTrayMessages, Settings::watchFolderShowTrayMessagesDefault));
    const QString root = GetWatchedFolder();
    if (!root.isEmpty())
        SetWatchFolder(root);
}

void WatchFolder::SetWatchFolder(const QString& path)
{
    m_engine->SetWatchFolder(path);
}

void WatchFolder::OnSaveLog(const QString& path)
{
    QString error;
    if (m_engine->UserLog().SaveTo(path, &error))
        return;
    LOG(WARNING) << "The watch folder's log could not be saved to " << path.toStdString() << ": "
                 << error.toStdString();
    // The viewer that asked is the alert's parent.
    App::AlertBox::Exec(1, QString(), Tr("The log could not be saved to %1.\n%2").arg(QDir::toNativeSeparators(path), error),
                        QMessageBox::Ok, qobject_cast<QWidget*>(sender()), FIXED_DIALOG, QMessageBox::Ok);
}

void WatchFolder::OnClearLog()
{
    m_engine->UserLog().Clear();
}

void WatchFolder::ShowSettingsDialog()
{
    LOG(INFO) << "Showing settings dialog";
    std::unique_ptr<QLockFile> lock = m_lock ? nullptr : MakeLock();
    if (lock && !lock->tryLock(0)) {
        ShowAlreadyRunningDialog();
        return;
    }
    WatchFolderSettingsDialog* dialog = SettingsDialog();
    const QString before = GetWatchedFolder();
    if (dialog->exec() != QDialog::Accepted)
        return;
    LOG(INFO) << "Update settings and start watch folder";
    // A mode that runs on another folder starts again on the new one.
    if (IsEnabled() && QDir::cleanPath(before) != QDir::cleanPath(GetWatchedFolder()))
        Enable(false);
    InitSettings();
    lock.reset();
    Enable(true);
}

void WatchFolder::MakeSettingsDialog(QWidget* parent)
{
    m_settingsDialog = new WatchFolderSettingsDialog(parent);
    m_settingsDialog->Initialize(m_presetStorage, this, m_mainWindow);
    connect(m_settingsDialog, &WatchFolderSettingsDialog::OpenWatchFolder, this, &WatchFolder::OnOpenWatchFolder);
    m_countsLogLines = true;
    // The dialog follows the window's current preset from now on; it starts with the one chosen
    // before it was made.
    if (m_currentPreset)
        m_settingsDialog->OnPresetItemChanged(m_currentPreset.get());
    emit SettingsDialogBuilt(m_settingsDialog.data());
}

WatchFolderSettingsDialog* WatchFolder::SettingsDialog()
{
    if (!m_settingsDialog) {
        QWidget* parent = qobject_cast<QWidget*>(m_mainWindow.data());
        if (!parent) {
            App::Application* app = App::Application::Instance();
            parent = app ? app->GetMainWindow() : nullptr;
        }
        MakeSettingsDialog(parent);
    }
    return m_settingsDialog.data();
}

void WatchFolder::OnCurrentPresetChanged(QListWidgetItem* item)
{
    // The window's entry goes with its next one: the dialog to come gets a copy. Only preset
    // entries count, as the dialog shows no other.
    if (item && item->data(PresetItemIdRole).isValid())
        m_currentPreset.reset(item->clone());
}

void WatchFolder::OnLogLineWritten()
{
    // The lines written since the user last opened the log's viewer, which the settings dialog's
    // "View Log (N)" shows, counted whether the dialog has been made yet or not.
    if (m_countsLogLines) {
        if (const auto settings = MainSettings())
            settings->SetInt(Settings::watchFolderLogEntryes,
                             settings->GetInt(Settings::watchFolderLogEntryes, Settings::watchFolderLogEntryesDefault) + 1);
    }
    emit LogUpdated();
}

void WatchFolder::ShowLogDialog()
{
    LOG(INFO) << "Showing log dialog";
    // The settings dialog calls this directly: the viewer then sits over the dialog that is open.
    QWidget* parent = qobject_cast<QWidget*>(sender());
    if (!parent)
        parent = QApplication::activeModalWidget();
    Brenic::WatchFolderLogViewer viewer(this, parent);
    connect(&viewer, &Brenic::WatchFolderLogViewer::SaveLog, this, &WatchFolder::OnSaveLog);
    connect(&viewer, &Brenic::WatchFolderLogViewer::ClearLog, this, &WatchFolder::OnClearLog);
    viewer.exec();
}

void WatchFolder::OnEnableWatchFolder()
{
    Enable(true);
}

void WatchFolder::OnMainFormRestored()
{
    if (!IsEnabled())
        return;
    LOG(INFO) << "Сonverter shows up! Stop watching.";
    Enable(false);
}

void WatchFolder::OnOpenWatchFolder()
{
    const QString root = m_engine->RootFolder();
    if (!root.isEmpty())
        Util::ExploreFile(ioPath().innerFrom(root), PathList());
}

void WatchFolder::OnTrayMessageClicked()
{
    if (m_engine->LastResultSuccess()) {
        const QString output = m_engine->LastOutputPath();
        ioPath file;
        file.innerFrom(output);
        Util::ExploreFile(ioPath().innerFrom(QFileInfo(output).absolutePath()), PathList{file});
    } else {
        App::AlertBox::Exec(1, QString(), m_engine->LastErrorText(), QMessageBox::NoButton, nullptr, FIXED_DIALOG);
    }
}

void WatchFolder::OnFailedToMoveFile()
{
    QPointer<QObject> window = m_mainWindow;
    QTimer::singleShot(0, this, [window] {
        if (window)
            QMetaObject::invokeMethod(window, "OnFailToMoveFile");
    });
}

} // namespace WatchFolder
} // namespace Brenic
