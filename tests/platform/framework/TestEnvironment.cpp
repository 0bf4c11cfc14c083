/*
 * Moves the process into a temporary home by creating the folders, pointing the environment at
 * them and then setting the application names and glog, in that order because paths worked out
 * from the environment earlier would lead to the real home.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <glog/logging.h>

namespace Brenic {
namespace Test {

QString TestHome()
{
    static QTemporaryDir dir(QDir::tempPath() + "/reelsmith-test-XXXXXX");
    return dir.path();
}

void PrepareTestEnvironment(const char* argv0)
{
    const QString home = TestHome();
    const auto set = [&](const char* name, const QString& sub) {
        QDir().mkpath(home + sub);
        ::setenv(name, QFile::encodeName(home + sub).constData(), 1);
    };
    set("HOME", "");
    set("XDG_CONFIG_HOME", "/.config");
    set("XDG_DATA_HOME", "/.local/share");
    set("XDG_CACHE_HOME", "/.cache");
    // A private message bus: programs started by the tests meet only each other.
    set("XDG_RUNTIME_DIR", "/.runtime");
    // Programs expect the runtime folder to have mode 0700, while mkpath leaves the mode to the
    // umask.
    QFile::setPermissions(home + "/.runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCoreApplication::setOrganizationName("Brenic");
    QCoreApplication::setApplicationName("Reelsmith");
    FLAGS_logtostderr = true;
    google::InitGoogleLogging(argv0);
}

} // namespace Test
} // namespace Brenic
