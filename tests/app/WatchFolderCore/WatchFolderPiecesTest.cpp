// The watch folder's pieces: free names for moved originals, the remover of emptied folders and
// the user log's lines, saving and clearing; the record of finished files.
#include "WatchFolderCore/DirRemover.h"
#include "WatchFolderCore/WatchFolderFile.h"
#include "WatchFolderCore/WatchFolderJournal.h"
#include "WatchFolderCore/WatchFolderLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Brenic::WatchFolder;

namespace {

void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool RunUntilGone(QPointer<QObject>& object)
{
    QElapsedTimer t;
    t.start();
    while (object && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return !object;
}

struct App {
    App()
    {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
} app;

} // namespace

TEST(WatchFolderFileTest, AMovedOriginalGetsTheFirstFreeName)
{
    QTemporaryDir dir;
    const struct {
        QStringList present;
        QString destination;
        QString expected;
    } cases[] = {
        {{}, "clip.mp4", "clip.mp4"},
        {{"clip.mp4", "clip(1).mp4"}, "clip.mp4", "clip(2).mp4"},
        {{"my.clip.mp4"}, "my.clip.mp4", "my(1).mp4"},
        {{"name"}, "name", "name(1)"},
        {{"folder.mp4/"}, "folder.mp4", "folder(1).mp4"},
    };
    for (const auto& c : cases) {
        QTemporaryDir sub(dir.filePath("case-XXXXXX"));
        for (const QString& p : c.present)
            p.endsWith('/') ? (void)QDir().mkpath(sub.filePath(p)) : Touch(sub.filePath(p));
        EXPECT_EQ(sub.filePath(c.expected), WatchFolderFile::FreeName(sub.filePath(c.destination)))
            << c.destination.toStdString();
    }
}

TEST(WatchFolderFileTest, AMoveNeverReplacesAFileAndAFailedMoveLeavesTheOriginal)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("root");
    Touch(root + "/a/clip.mp4");
    Touch(root + "/Original files/a/clip.mp4");
    QObject parent;
    auto* file = new WatchFolderFile(root + "/a/clip.mp4", root, &parent);
    QStringList lines;
    QObject::connect(file, &WatchFolderFile::Log, [&](const QString& m, const QString& l) { lines << l + " " + m; });
    file->SetState(WatchFolderFile::FileConverted);
    file->Move(root + "/Original files/a/clip.mp4");
    EXPECT_EQ(WatchFolderFile::FileDone, file->State());
    EXPECT_TRUE(QFileInfo::exists(root + "/Original files/a/clip(1).mp4"));
    EXPECT_EQ(QStringList{"Info Original file is moved after conversion. clip.mp4"}, lines);

    // A destination whose folder cannot be made: nothing moves, no line, a failure report.
    Touch(root + "/b/other.mp4");
    Touch(root + "/blocked");
    auto* other = new WatchFolderFile(root + "/b/other.mp4", root, &parent);
    int failures = 0;
    QObject::connect(other, &WatchFolderFile::MoveFailed, [&] { ++failures; });
    other->SetState(WatchFolderFile::FileFailed);
    other->Move(root + "/blocked/b/other.mp4");
    EXPECT_EQ(1, failures);
    EXPECT_EQ(WatchFolderFile::FileFailed, other->State());
    EXPECT_TRUE(QFileInfo::exists(root + "/b/other.mp4"));
    EXPECT_EQ(1, lines.size());
}

TEST(DirRemoverTest, RemovesEmptiedFoldersUpToButNeverTheRoot)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("root");
    // The watched folder itself is empty too, and must stay, with everything above it.
    QDir().mkpath(root + "/a/b/c");
    QObject parent;
    QPointer<QObject> remover = new DirRemover(root + "/a/b/c", root, &parent);
    ASSERT_TRUE(RunUntilGone(remover));
    EXPECT_FALSE(QFileInfo::exists(root + "/a"));
    EXPECT_TRUE(QFileInfo::exists(root));

    // A folder that holds only a hidden file is left as it is, and the remover ends.
    Touch(root + "/d/e/.directory");
    remover = new DirRemover(root + "/d/e", root, &parent);
    ASSERT_TRUE(RunUntilGone(remover));
    EXPECT_TRUE(QFileInfo::exists(root + "/d/e/.directory"));

    // A folder outside the watched tree is never removed.
    QDir().mkpath(dir.filePath("outside"));
    remover = new DirRemover(dir.filePath("outside"), root, &parent);
    ASSERT_TRUE(RunUntilGone(remover));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("outside")));
}

TEST(WatchFolderLogTest, EachEventIsOneLineOfThreeFieldsWhateverItsFileName)
{
    EXPECT_EQ(QString("Info\t03-04-2024 09:05:07\tWatch Folder stopped\r\n"),
              WatchFolderLog::FormatLine("Watch Folder stopped", "Info", QDateTime(QDate(2024, 4, 3), QTime(9, 5, 7))));
    // A file name cannot forge a line or hide one.
    const QString forged = WatchFolderLog::FormatLine("Conversion is failed: a\r\nSuccess\t01-01-2024 00:00:00\tb.mp4",
                                                      "Error", QDateTime::currentDateTime());
    EXPECT_EQ(1, forged.count("\r\n"));
    EXPECT_EQ(2, forged.count('\t'));
    EXPECT_TRUE(forged.endsWith("Conversion is failed: a  Success 01-01-2024 00:00:00 b.mp4\r\n"));

    // The data folder of a fresh account does not exist yet: the log makes it.
    QTemporaryDir dir;
    WatchFolderLog log(dir.filePath("not/yet/Log.txt"));
    EXPECT_TRUE(log.Write("Watch Folder stopped", LogInfo));
    EXPECT_TRUE(log.Write("Conversion is completed: \u00e9t\u00e9.mp4", LogPositive));
    const QStringList lines = QString::fromUtf8(Read(log.Path())).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(2, lines.size());
    EXPECT_TRUE(lines[1].startsWith("Success\t"));
    EXPECT_TRUE(lines[1].endsWith("\u00e9t\u00e9.mp4"));
}

TEST(WatchFolderLogTest, SavingCopiesWholeAndNeverOntoTheLogClearingEmptiesIt)
{
    QTemporaryDir dir;
    WatchFolderLog log(dir.filePath("Log.txt"));
    ASSERT_TRUE(log.Write("Watch Folder stopped", LogInfo));
    const QByteArray before = Read(log.Path());

    Touch(dir.filePath("saved.txt"));
    EXPECT_TRUE(log.SaveTo(dir.filePath("saved.txt")));
    EXPECT_EQ(before, Read(dir.filePath("saved.txt")));

    QString error;
    EXPECT_FALSE(log.SaveTo(log.Path(), &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(QFile::link(log.Path(), dir.filePath("link.txt")));
    EXPECT_FALSE(log.SaveTo(dir.filePath("link.txt")));
    EXPECT_EQ(before, Read(log.Path()));
    // A target that cannot be written keeps what was there.
    EXPECT_FALSE(log.SaveTo(dir.filePath("missing/folder/saved.txt")));

    log.Clear();
    EXPECT_TRUE(Read(log.Path()).isEmpty());
    EXPECT_TRUE(log.Write("Watch Folder stopped", LogInfo));
    EXPECT_TRUE(Read(log.Path()).startsWith("Info\t"));
}

namespace {
// The file's inode: a rewrite (a new file renamed over the old) changes it.
ino_t Inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}
} // namespace

// Loading compacts the record when it holds more than its live entries (taken-back files, entries
// given again, originals gone, a line cut short); a record that holds just them is left as it is, so
// that a start does not write and sync it; either way what is recorded stays, and what is recorded
// next follows on a line of its own.
TEST(WatchFolderJournalTest, LoadingRewritesTheRecordOnlyWhenItHoldsMoreThanItsEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString kept = dir.filePath("kept.mp4"), gone = dir.filePath("gone.mp4");
    const QString record = dir.filePath("data/finished.jsonl");
    Touch(kept);
    Touch(gone);
    {
        WatchFolderJournal journal(record);
        journal.Record(kept, WatchFolderJournal::Converted, dir.filePath("out/kept.mp4"));
        journal.Record(gone, WatchFolderJournal::Failed, QString());
        journal.Record(kept, WatchFolderJournal::Converted, dir.filePath("out/kept.mp4"));
    }
    ASSERT_TRUE(QFile::remove(gone));
    ino_t before = Inode(record);
    {
        WatchFolderJournal journal(record);
        EXPECT_EQ(1, journal.Size());
        ASSERT_NE(nullptr, journal.Find(kept));
        EXPECT_EQ(dir.filePath("out/kept.mp4"), journal.Find(kept)->output);
    }
    EXPECT_NE(before, Inode(record)) << "a record with a repeated entry and a gone original is compacted";
    EXPECT_EQ(1, Read(record).count('\n'));

    before = Inode(record);
    const QByteArray compact = Read(record);
    {
        WatchFolderJournal journal(record);
        EXPECT_EQ(1, journal.Size());
    }
    EXPECT_EQ(before, Inode(record)) << "a compact record is not written again";
    EXPECT_EQ(compact, Read(record));

    // A last line without its end is rewritten whole before anything follows it.
    {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(compact.chopped(1));
    }
    {
        WatchFolderJournal journal(record);
        EXPECT_EQ(1, journal.Size());
        Touch(gone);
        journal.Record(gone, WatchFolderJournal::Failed, QString());
    }
    WatchFolderJournal reloaded(record);
    EXPECT_EQ(2, reloaded.Size());
    EXPECT_NE(nullptr, reloaded.Find(kept));
    EXPECT_NE(nullptr, reloaded.Find(gone));
}
