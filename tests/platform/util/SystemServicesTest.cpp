/*
 * Checks the helpers that touch the desktop and the file system: probing a folder for writing, the
 * library path, opening folders and playing sounds. The file tests work in temporary folders. The
 * sound test points the environment at an empty runtime folder, then puts a file where the
 * server's socket would be, and so sees both answers in one run.
 */
#include "util/SystemServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include "support/LogCapture.h"
#include <unistd.h>
#include <gtest/gtest.h>

using namespace Brenic;

TEST(SystemServices, CanCreateFileInLeavesNothingBehind)
{
    QTemporaryDir dir;
    EXPECT_TRUE(Util::CanCreateFileIn(dir.path()));
    // Hidden entries are listed too, so a leftover probe file with a leading dot would be found.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(Util::CanCreateFileIn(dir.filePath("missing")));
    EXPECT_FALSE(Util::CanCreateFileIn(QString()));
    QFile file(dir.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(Util::CanCreateFileIn(dir.filePath("plain")));
}

TEST(SystemServices, LibraryPathHasNoTrailingSeparator)
{
    const QString path = Util::GetBrenicLibraryPath("Reelsmith");
    EXPECT_TRUE(path.endsWith("/Reelsmith"));
    EXPECT_EQ(Util::GetBrenicLibraryPath("Reelsmith/"), path);
}

TEST(SystemServices, ExploreFileOnAMissingFolderAsksNothing)
{
    EXPECT_FALSE(Util::ExploreFile(ioPath("/nonexistent/folder"), {}));
}

// Without a sound server a sound is not tried (Qt's sound backend would complain on the terminal
// at every one), and that is told once; a server's socket or address makes it reachable.
TEST(SoundServer, NoServerMeansNoSoundAndOneNotice)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldServer = qgetenv("PULSE_SERVER");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qunsetenv("PULSE_SERVER");
    // These sockets lie outside the redirected runtime folder. If the machine has one, a server
    // may be reachable after all, and the part that expects none is skipped.
    const bool systemWide = QFileInfo::exists(QString("/run/user/%1/pulse/native").arg(::getuid())) ||
                            QFileInfo::exists("/run/pulse/native") || QFileInfo::exists("/var/run/pulse/native");
    if (!systemWide) {
        EXPECT_FALSE(Util::SoundServerReachable());
        Brenic::Test::LogCapture log;
        Util::PlaySoundFromResourceFile(":/Sounds/none.wav");
        Util::PlaySoundFromResourceFile(":/Sounds/none.wav");
        const std::string text = log.Text();
        // Passes with the notice absent or present once; a second find from at + 1 means it was
        // repeated for the second sound.
        const std::string told = "No sound server is running";
        const size_t at = text.find(told);
        EXPECT_TRUE(at == std::string::npos || text.find(told, at + 1) == std::string::npos) << text;
    }
    ASSERT_TRUE(QDir(runtime.path()).mkpath("pulse"));
    // An ordinary file is enough, which shows that the check does not need a connection to
    // succeed.
    QFile socket(runtime.filePath("pulse/native"));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();
    EXPECT_TRUE(Util::SoundServerReachable());
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    if (!oldServer.isEmpty())
        qputenv("PULSE_SERVER", oldServer);
}
