#include "StartUp.h"

#include "Application/FontConfigLoader.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QStandardPaths>
#include <glog/logging.h>

#include <memory>
#include <new>
#include <thread>

namespace {
// The font configuration's load beside the GUI thread's start (App::FontConfigLoader), begun as this
// executable's own initialisation starts: glibc runs it after the shared libraries' initialisation
// (Qt and fontconfig are ready), and its first priority puts it before the executable's static
// objects (glog's, the resources'), which take about a millisecond. The GUI thread waits for the
// load at its first font; every moment it begins earlier is one less of that wait. Left null when
// there is no memory for it: the start then begins its own.
Brenic::App::FontConfigLoader* g_fontConfigLoad = nullptr;

__attribute__((constructor(101))) void BeginFontConfigurationLoad()
{
    g_fontConfigLoad = new (std::nothrow) Brenic::App::FontConfigLoader(&Brenic::App::LoadFontConfiguration);
}

// glog writes to stderr and into the "logs" folder of the application data folder.
QString InitializeLogging(const char* argv0)
{
    const QString logs = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/logs";
    QDir().mkpath(logs);
    FLAGS_log_dir = QDir::toNativeSeparators(logs).toStdString();
    FLAGS_alsologtostderr = true;
    google::InitGoogleLogging(argv0);
    return logs;
}
} // namespace

int main(int argc, char** argv)
{
    // Waited for by the start before the application object goes, and gone with main.
    const std::unique_ptr<Brenic::App::FontConfigLoader> fonts(g_fontConfigLoad);
    // Set before any Qt object exists: the data folder (logs, crash reports) depends on them.
    QCoreApplication::setOrganizationName("Brenic");
    QCoreApplication::setApplicationName("Reelsmith");
    // Desktops match the window to its desktop entry (name and icon) through this.
    QGuiApplication::setDesktopFileName("reelsmith");
    const QString logs = InitializeLogging(argc > 0 ? argv[0] : "reelsmith");
    // The files of the last runs stay for a report; older ones go. Removing a file can wait for the
    // disk (on file systems that discard freed blocks at once), so that runs beside the start; this
    // run's own files are the newest and never among those removed.
    std::thread removeOldLogs([logs] { Brenic::RemoveOldLogFiles(logs, 9); });
    const int exitCode = Brenic::RunApplication(argc, argv, Brenic::StartUpSteps::Default(), fonts.get());
    removeOldLogs.join();
    google::ShutdownGoogleLogging();
    return exitCode;
}
