// Start at login as an XDG autostart entry: the command line read back as a desktop environment
// reads it gives exactly the program and its arguments, whatever the program's path holds.
#include "util/AutoLauncher.h"

#include "support/DesktopEntry.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Brenic::Util::XdgAutoLauncher;

using Brenic::Test::ParseExec;

TEST(AutoLauncherTest, TheCommandLineReadsBackAsTheProgramAndItsKeyWhateverThePathHolds)
{
    QTemporaryDir dir;
    XdgAutoLauncher launcher(dir.filePath("autostart"));
    const QString id = "Brenic Watch Folder";
    // The paths go from plain, through one with a space, to characters that the shell or the entry
    // format treats specially, and then to a newline, a tab and an apostrophe. All share one id,
    // so each pass must replace the entry of the pass before.
    for (const QString& program : {QString("/usr/bin/reelsmith"), QString("/opt/My Apps/reelsmith"),
                                   QString("/tmp/a\"b$HOME`id`\\c %f;rm -rf ~/x/reelsmith"),
                                   QString("/tmp/new\nline\ttab/reel'smith")}) {
        ASSERT_TRUE(launcher.Register(id, program, {"--watch-folder"}));
        EXPECT_TRUE(launcher.IsRegistered(id));
        // Joined with a separator, a path wrongly split at a space shows up as an extra " | " in
        // the failure text.
        EXPECT_EQ((QStringList{program, "--watch-folder"}).join(" | ").toStdString(),
                  ParseExec(launcher.EntryPath(id)).join(" | ").toStdString());
        // The validator is an optional extra check: it runs only where it is installed, and not
        // for the path with a newline.
        if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty() && !program.contains('\n')) {
            QProcess validate;
            validate.setProcessChannelMode(QProcess::MergedChannels);
            validate.start("desktop-file-validate", {launcher.EntryPath(id)});
            ASSERT_TRUE(validate.waitForFinished(30000));
            EXPECT_EQ(0, validate.exitCode()) << validate.readAll().toStdString();
        }
    }
    // The file name is derived from the id: lower case, with hyphens for the spaces.
    EXPECT_TRUE(launcher.EntryPath(id).endsWith("/autostart/brenic-watch-folder.desktop"));
}

TEST(AutoLauncherTest, RegisteringRemovingAndAHiddenEntry)
{
    QTemporaryDir dir;
    // The directory does not exist yet: asking must say no, removing a missing entry must still
    // succeed, and Register must create the whole path.
    XdgAutoLauncher launcher(dir.filePath("not/yet/autostart"));
    EXPECT_FALSE(launcher.IsRegistered("Brenic Watch Folder"));
    EXPECT_TRUE(launcher.Remove("Brenic Watch Folder"));
    ASSERT_TRUE(launcher.Register("Brenic Watch Folder", "/usr/bin/reelsmith", {"--watch-folder"}));
    EXPECT_TRUE(launcher.IsRegistered("Brenic Watch Folder"));
    EXPECT_FALSE(launcher.IsRegistered("Another"));

    // The user switched the entry off in the desktop's settings.
    QFile entry(launcher.EntryPath("Brenic Watch Folder"));
    // Appending keeps the entry as written, so the file still exists and only the added key can
    // turn the answer to false.
    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    EXPECT_FALSE(launcher.IsRegistered("Brenic Watch Folder"));

    // A hidden entry must still be deleted from disk, although it no longer counts as registered.
    EXPECT_TRUE(launcher.Remove("Brenic Watch Folder"));
    EXPECT_FALSE(QFile::exists(launcher.EntryPath("Brenic Watch Folder")));
}
