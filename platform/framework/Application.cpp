/*
 * Holds the services shared by the application and runs its start, restart and quit. The managers
 * are handed in through setters, and most getters fall back to a plain answer while one is
 * missing. Some setters also rebuild what depends on them: the product settings configure the
 * tracker, and the customization creates the links. Start runs once and records the launch, which
 * later decides between a first and a repeated launch.
 */
#include "framework/Application.h"

#include "core/AppLocations.h"
#include "framework/CrashlyticsTracker.h"
#include "framework/ICustomizationManager.h"
#include "framework/ILookAndFeelManager.h"
#include "framework/ISettingsManager.h"
#include "framework/LinksManager.h"
#include "framework/TerminationSignalHandler.h"
#include "tracking/ApplicationTrackerFactory.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>
#include <glog/logging.h>

namespace Brenic {
namespace App {

const int Application::DAYS_TO_FILE_EXPIRE = 7;

namespace {
const char* const kLaunchedBefore = "launchedBefore";
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setOrganizationName("Brenic");
    m_signals = new TerminationSignalHandler(
        [this] {
            // Set before quitting starts, so code on the quit path can already tell that a signal
            // caused it.
            m_endingOnSignal = true;
            TryToQuit();
        },
        this);
}

Application::~Application()
{
    Tracking::ApplicationTrackerFactory::Reset();
}

Application* Application::Instance()
{
    // Gives null when no application object exists or when it is of another class.
    return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::CheckRunnedInstaller()
{
    return false;
}

void Application::SetSettingsManager(std::shared_ptr<ISettingsManager> settings)
{
    m_settings = std::move(settings);
}

void Application::SetProductSettingsManager(std::shared_ptr<ISettingsManager> settings)
{
    m_productSettings = std::move(settings);
    // The consent is read from the product store, so the tracker has to be configured again for
    // each new store.
    ConfigureTracker();
}

void Application::SetMailSettingsManager(std::shared_ptr<ISettingsManager> settings)
{
    m_mailSettings = std::move(settings);
}

void Application::SetCustomizationManager(std::shared_ptr<ICustomizationManager> customization)
{
    m_customization = std::move(customization);
    // The links are built from the customization, so they must be replaced together with it.
    m_links = std::make_shared<LinksManager>(m_customization);
}

void Application::SetLookAndFeel(std::shared_ptr<ILookAndFeelManager> lookAndFeel)
{
    m_lookAndFeel = std::move(lookAndFeel);
}

void Application::ConfigureTracker()
{
    // Without a product store the user's choice is unknown: no tracker.
    std::weak_ptr<ISettingsManager> store = m_productSettings;
    std::function<bool()> consent;
    // The function holds the store weakly and does not keep it alive; once the store is gone the
    // answer is no. It reads the setting on each call, so a later change by the user counts
    // without configuring again.
    if (m_productSettings)
        consent = [store] {
            auto s = store.lock();
            return s && s->GetBool(ISettingsManager::KEY_STATISTICS, ISettingsManager::DEFAULT_STATISTICS);
        };
    const auto file = Core::AppLocations::GetLocations().dataDirectory / "usage-events.jsonl";
    Tracking::ApplicationTrackerFactory::Configure(consent, file.utf8string());
}

void Application::SetMainWindow(QWidget* window)
{
    m_mainWindow = window;
}

bool Application::TryToQuit()
{
    return TryToQuitImpl();
}

bool Application::TryToQuitImpl()
{
    m_quitting = true;
    quit();
    return true;
}

bool Application::TryToRestart(int mode, const QString& arguments)
{
    // The first entry is the program itself and is dropped. The extra arguments are added as one
    // entry, so "a b" reaches the new instance as a single argument.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (!arguments.isEmpty())
        args << arguments;
    LOG(INFO) << "Restarting (mode " << mode << ")";
    // The new instance is started before this one quits, so a failed start leaves the user with
    // the running program.
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), args)) {
        LOG(ERROR) << "Cannot start a new instance";
        return false;
    }
    return TryToQuit();
}

bool Application::CheckFirstLaunch() const
{
    // Without a settings store this answers false, so an unknown state counts as a repeated
    // launch.
    return m_settings && !m_settings->GetBool(kLaunchedBefore, false);
}

void Application::Start()
{
    if (m_started)
        return;
    // Set before OnStart, so a nested call to Start returns at once.
    m_started = true;
    // Runs before the launch is recorded, so CheckFirstLaunch still gives the right answer inside
    // OnStart. Swapping the two steps would hide the first launch from it.
    OnStart();
    if (m_settings)
        m_settings->SetBool(kLaunchedBefore, true);
}

void Application::OnStart() {}

QString Application::GetUrl(URLKeys key) const
{
    return m_links ? m_links->GetUrl(static_cast<int>(key)) : QString();
}

QString Application::GetFullApplicationName() const
{
    // Before a customization is set, Qt's own application name stands in, without a version.
    if (!m_customization)
        return applicationName();
    const QString name = QString::fromUtf8(m_customization->GetProductTitle().c_str());
    const QString version = QString::fromUtf8(m_customization->GetVersion().c_str());
    return version.isEmpty() ? name : name + ' ' + version;
}

bool Application::HasUnreportedCrash() const
{
    return CrashlyticsTracker::HasUnreportedCrash();
}

std::string Application::SessionId() const
{
    return CrashlyticsTracker::GetSessionId();
}

std::vector<std::string> Application::GetCrashedSessions() const
{
    return CrashlyticsTracker::GetCrashedSessions();
}

int Application::GetLaunchType() const
{
    // On a first run this changes to LAUNCH_AGAIN once Start has stored its flag, so ask before
    // Start ends.
    return CheckFirstLaunch() ? LAUNCH_FIRST : LAUNCH_AGAIN;
}

void Application::ClearApplicationTemporaryFiles(int days) const
{
    // Only our own 0700 folder, never following links, so nothing outside it can be reached.
    const QString root = Core::AppLocations::GetLocations().tempDirectory.ToQString();
    if (root.isEmpty() || QFileInfo(root).isSymLink())
        return;
    // With 7 days, a run at noon on the 10th removes files last changed before noon on the 3rd.
    const QDateTime limit = QDateTime::currentDateTime().addDays(-days);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The System filter also lists entries such as pipes and broken links, so anything but a
        // regular file is skipped. Folders are not listed and stay, even when they end up empty.
        if (info.isSymLink() || !info.isFile())
            continue;
        // A file that cannot be removed is logged and the scan goes on with the next one.
        if (info.lastModified() < limit && !QFile::remove(info.filePath()))
            LOG(WARNING) << "Cannot remove the old temporary file " << info.filePath().toStdString();
    }
}

} // namespace App
} // namespace Brenic
