// Start at login as an XDG autostart entry: the command line read back as a desktop environment
// reads it gives exactly the program and its arguments, whatever the program's path holds.
#include "util/AutoLauncher.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using Brenic::Util::XdgAutoLauncher;

namespace {

// The Exec value of the entry, unescaped as a key-file string and split as the desktop-entry
// rules say (quoted words with \" \` \$ \\ escapes, "%%" a literal percent).
QStringList ParseExec(const QString& entryFile)
{
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString value;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (line.startsWith("Exec="))
            value = line.mid(5);
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            unescaped += n == 's' ? QChar(' ') : n == 'n' ? QChar('\n') : n == 't' ? QChar('\t') : n == 'r' ? QChar('\r') : n;
        } else {
            unescaped += value[i];
        }
    }
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == '\\' && i + 1 < unescaped.size())
                word += unescaped[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    for (QString& w : words)
        w.replace("%%", "%");
    return words;
}

} // namespace

TEST(AutoLauncherTest, TheCommandLineReadsBackAsTheProgramAndItsKeyWhateverThePathHolds)
{
    QTemporaryDir dir;
    XdgAutoLauncher launcher(dir.filePath("autostart"));
    const QString id = "Brenic Watch Folder";
    for (const QString& program : {QString("/usr/bin/reelsmith"), QString("/opt/My Apps/reelsmith"),
                                   QString("/tmp/a\"b$HOME`id`\\c %f;rm -rf ~/x/reelsmith"),
                                   QString("/tmp/new\nline\ttab/reel'smith")}) {
        ASSERT_TRUE(launcher.Register(id, program, {"--watch-folder"}));
        EXPECT_TRUE(launcher.IsRegistered(id));
        EXPECT_EQ((QStringList{program, "--watch-folder"}).join(" | ").toStdString(),
                  ParseExec(launcher.EntryPath(id)).join(" | ").toStdString());
        if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty() && !program.contains('\n')) {
            QProcess validate;
            validate.setProcessChannelMode(QProcess::MergedChannels);
            validate.start("desktop-file-validate", {launcher.EntryPath(id)});
            ASSERT_TRUE(validate.waitForFinished(30000));
            EXPECT_EQ(0, validate.exitCode()) << validate.readAll().toStdString();
        }
    }
    EXPECT_TRUE(launcher.EntryPath(id).endsWith("/autostart/brenic-watch-folder.desktop"));
}

TEST(AutoLauncherTest, RegisteringRemovingAndAHiddenEntry)
{
    QTemporaryDir dir;
    XdgAutoLauncher launcher(dir.filePath("not/yet/autostart"));
    EXPECT_FALSE(launcher.IsRegistered("Brenic Watch Folder"));
    EXPECT_TRUE(launcher.Remove("Brenic Watch Folder"));
    ASSERT_TRUE(launcher.Register("Brenic Watch Folder", "/usr/bin/reelsmith", {"--watch-folder"}));
    EXPECT_TRUE(launcher.IsRegistered("Brenic Watch Folder"));
    EXPECT_FALSE(launcher.IsRegistered("Another"));

    // The user switched the entry off in the desktop's settings.
    QFile entry(launcher.EntryPath("Brenic Watch Folder"));
    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    EXPECT_FALSE(launcher.IsRegistered("Brenic Watch Folder"));

    EXPECT_TRUE(launcher.Remove("Brenic Watch Folder"));
    EXPECT_FALSE(QFile::exists(launcher.EntryPath("Brenic Watch Folder")));
}
