#include "StartUp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QStandardPaths>
#include <glog/logging.h>

namespace {
// glog writes to stderr and into the "logs" folder of the application data folder.
void InitializeLogging(const char* argv0)
{
    const QString logs = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/logs";
    QDir().mkpath(logs);
    // The files of the last runs stay for a report; older ones go.
    Brenic::RemoveOldLogFiles(logs, 9);
    FLAGS_log_dir = QDir::toNativeSeparators(logs).toStdString();
    FLAGS_alsologtostderr = true;
    google::InitGoogleLogging(argv0);
}
} // namespace

int main(int argc, char** argv)
{
    // Set before any Qt object exists: the data folder (logs, crash reports) depends on them.
    QCoreApplication::setOrganizationName("Brenic");
    QCoreApplication::setApplicationName("Reelsmith");
    // Desktops match the window to its desktop entry (name and icon) through this.
    QGuiApplication::setDesktopFileName("reelsmith");
    InitializeLogging(argc > 0 ? argv[0] : "reelsmith");
    const int exitCode = Brenic::RunApplication(argc, argv, Brenic::StartUpSteps::Default());
    google::ShutdownGoogleLogging();
    return exitCode;
}
