#include "StartUp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QStandardPaths>
#include <glog/logging.h>

#include <thread>

namespace {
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
    const int exitCode = Brenic::RunApplication(argc, argv, Brenic::StartUpSteps::Default());
    removeOldLogs.join();
    google::ShutdownGoogleLogging();
    return exitCode;
}
