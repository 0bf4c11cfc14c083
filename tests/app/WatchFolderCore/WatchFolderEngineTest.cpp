// The watch folder's engine on the real conversion engine and worker, without widgets: what is
// taken from the watched tree, where outputs and originals end up, what the log says, files that
// grow while they are copied, files the list never takes, and a run that ended before it sorted
// what it had converted.
#include "../../platform/conversion/ConversionTestSupport.h"

#include "WatchFolderCore/WatchFolderEngine.h"
#include "WatchFolderCore/WatchFolderJournal.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "support/TestCatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Brenic;
using namespace Brenic::WatchFolder;
using namespace ConversionTest;

namespace {

bool PumpUntil(const std::function<bool()>& condition, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QStringList LogLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Level and message of each line (the date and time between them only checked for its form).
QStringList LevelsAndMessages(const QString& path)
{
    QStringList out;
    for (const QString& line : LogLines(path)) {
        const QStringList fields = line.split('\t');
        EXPECT_EQ(3, fields.size()) << line.toStdString();
        if (fields.size() != 3)
            continue;
        EXPECT_TRUE(QDateTime::fromString(fields[1], "dd-MM-yyyy hh:mm:ss").isValid()) << line.toStdString();
        out << fields[0] + " " + fields[2];
    }
    return out;
}

// The watch folder's engine on a real model and worker, joined as the window joins them: a file
// handed over is added with the "mp4" preset, a start converts the list, a finished item leaves it.
class Harness {
public:
    explicit Harness(const QString& base, WatchFolderEngine::Options options = {300, 60000}, bool takeFiles = true)
        : root(base + "/root"), logFile(base + "/data/Log.txt"), journal(base + "/data/finished.jsonl")
    {
        engine.SetWorkerProgram(REELSMITH_CONVERT_PATH);
        model().SetDestinationDirectoryPath(ioPath((base + "/elsewhere").toStdString()));
        watch = std::make_unique<WatchFolderEngine>(logFile, journal);
        watch->SetOptions(options);
        watch->SetModel(&model());
        model().RegisterEventHandler(watch.get());
        QObject::connect(watch.get(), &WatchFolderEngine::ConvertFile, [this, takeFiles](const QString& path) {
            handed << path;
            if (takeFiles)
                model().AddItem(ioPath().innerFrom(path), model().GetDestinationDirectoryPath(), std::string(),
                                Test::Catalogue()->GetPreset("mp4"));
        });
        QObject::connect(watch.get(), &WatchFolderEngine::RemoveFile,
                         [this](const std::string& uid) { model().RemoveItem(uid); });
        QObject::connect(watch.get(), &WatchFolderEngine::StartConvertation, [this] {
            ++starts;
            model().SelectAllItems(true);
            engine.Start();
        });
    }
    ~Harness()
    {
        watch->SetEnabled(false);
        model().UnregisterEventHandler(watch.get());
    }
    void Start(bool moveOriginals = true)
    {
        QDir().mkpath(root);
        watch->SetMoveOriginals(moveOriginals);
        watch->SetWatchFolder(root);
        watch->SetEnabled(true);
    }
    TranscoderModel& model() { return engine.GetModel(); }
    QString Path(const QString& relative) const { return root + "/" + relative; }
    bool Exists(const QString& relative) const { return QFileInfo::exists(Path(relative)); }
    // Idle again: nothing in the list and every handed file sorted.
    bool Settled() { return model().GetItemCount() == 0 && watch->FileCount() == 0; }

    const QString root;
    const QString logFile;
    const QString journal;
    Transcoder engine;
    std::unique_ptr<WatchFolderEngine> watch;
    QStringList handed;
    int starts = 0;
};

class WatchFolderEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureCoreApplication();
        s_clips = std::make_unique<QTemporaryDir>();
        s_made = !MakeClip(s_clips->filePath("clip.mp4"), "160x120", 1.0).empty();
    }
    static void TearDownTestSuite() { s_clips.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(s_made);
        ASSERT_TRUE(dir.isValid());
    }
    static QString Clip() { return s_clips->filePath("clip.mp4"); }
    // Puts a copy of the clip into the tree whole at once, as a move within a file system does.
    static void Drop(const QString& target)
    {
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QString part = QFileInfo(target).absolutePath() + "/.part-" + QFileInfo(target).fileName();
        ASSERT_TRUE(QFile::copy(Clip(), part));
        ASSERT_TRUE(QFile::rename(part, target));
    }
    static void Write(const QString& target, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    inline static std::unique_ptr<QTemporaryDir> s_clips;
    inline static bool s_made = false;
};

} // namespace

// A watched folder stored from an earlier session is loaded at every start: until watching is
// switched on, conversions from the window still go to the window's folder, and switching it off
// gives that folder back (nothing of the user's own list lands in the watched folder's tree).
TEST_F(WatchFolderEngineTest, TheListsOutputFolderIsTheConvertedFolderOnlyWhileWatching)
{
    Harness h(dir.path());
    const ioPath windows((dir.path() + "/elsewhere").toStdString());
    QDir().mkpath(h.root);
    h.watch->SetWatchFolder(h.root);
    EXPECT_EQ(h.model().GetDestinationDirectoryPath(), windows) << "loaded, not watching";
    h.watch->SetEnabled(true);
    EXPECT_EQ(h.model().GetDestinationDirectoryPath(), ioPath().innerFrom(h.watch->ConvertedFolder()));
    h.watch->SetEnabled(false);
    EXPECT_EQ(h.model().GetDestinationDirectoryPath(), windows) << "switched off";
    // A folder the window chose while watching is kept when watching ends.
    h.watch->SetEnabled(true);
    const ioPath chosen((dir.path() + "/chosen").toStdString());
    h.model().SetDestinationDirectoryPath(chosen);
    h.watch->SetEnabled(false);
    EXPECT_EQ(h.model().GetDestinationDirectoryPath(), chosen);
}

TEST_F(WatchFolderEngineTest, ConvertsIntoTheMirroredTreeSortsTheOriginalsAndLogsEachStep)
{
    Harness h(dir.path());
    // What the tree holds besides the two media files is never taken.
    Drop(h.root + "/a/b/clip.mp4");
    Write(h.root + "/a/broken.mp4", "this is a text, not a video");
    Write(h.root + "/a/menu.vob", "x");
    Write(h.root + "/a/menu.IFO", "x");
    Write(h.root + "/a/.hidden.mp4", "x");
    Write(h.root + "/a/.hidden/inside.mp4", "x");
    Write(h.root + "/a/VIDEO_TS/VTS_01_1.mp4", "x");
    Write(h.root + "/Converted/old.mp4", "x");
    Write(h.root + "/Failed/old.mp4", "x");
    Write(h.root + "/Original files/old.mp4", "x");
    ASSERT_TRUE(QFile::link(Clip(), h.root + "/a/link.mp4"));
    h.Start();

    ASSERT_TRUE(PumpUntil([&] { return h.Exists("Original files/a/b/clip.mp4") && h.Exists("Failed/a/broken.mp4"); }))
        << h.handed.join(", ").toStdString();
    h.handed.sort();
    EXPECT_EQ((QStringList{h.root + "/a/b/clip.mp4", h.root + "/a/broken.mp4"}).join(", ").toStdString(),
              h.handed.join(", ").toStdString());
    EXPECT_EQ(1, h.starts);

    const FileFacts converted = Probe(h.Path("Converted/a/b/clip.mp4").toStdString());
    ASSERT_TRUE(converted.opened);
    EXPECT_NEAR(1.0, converted.duration, 0.1);
    EXPECT_FALSE(h.Exists("Converted/a/broken.mp4"));
    // The folder that held only the clip goes; the one that still holds files stays.
    EXPECT_TRUE(PumpUntil([&] { return !h.Exists("a/b"); }));
    EXPECT_TRUE(h.Exists("a/menu.vob"));
    // Nothing of the user's own outputs folder was touched.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("elsewhere/clip.mp4")));

    QStringList log = LevelsAndMessages(h.logFile);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ("Info Watch Folder started. Path is " + h.root, log.takeFirst());
    log.sort();
    EXPECT_EQ(QStringList({"Error Conversion is failed: broken.mp4", "Info Original file is moved after conversion. broken.mp4",
                           "Info Original file is moved after conversion. clip.mp4",
                           "Success Conversion is completed: clip.mp4"})
                  .join("\n")
                  .toStdString(),
              log.join("\n").toStdString());
}

TEST_F(WatchFolderEngineTest, DeletesAnOriginalOnlyOnceItsOutputIsThere)
{
    Harness h(dir.path());
    Drop(h.root + "/clip.mp4");
    h.Start(false);
    ASSERT_TRUE(PumpUntil([&] { return !h.Exists("clip.mp4"); }));
    EXPECT_GT(QFileInfo(h.Path("Converted/clip.mp4")).size(), 0);
    EXPECT_FALSE(h.Exists("Original files"));
    EXPECT_TRUE(LogLines(h.logFile).last().endsWith("Original file is deleted after conversion: clip.mp4"));
}

TEST_F(WatchFolderEngineTest, AFileStillBeingCopiedIsConvertedOnceWhenWhole)
{
    // Settling takes far longer than the gaps between the pieces.
    Harness h(dir.path(), {1500, 60000});
    h.Start();
    QFile clip(Clip());
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray bytes = clip.readAll();
    const QString target = h.Path("slow/clip.mp4");
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const int pieces = 20;
    for (int i = 0; i < pieces; ++i) {
        out.write(bytes.mid(i * bytes.size() / pieces, (i + 1) * bytes.size() / pieces - i * bytes.size() / pieces));
        out.flush();
        Pump(100);
        EXPECT_TRUE(h.handed.isEmpty()) << "handed over after piece " << i;
    }
    out.close();
    ASSERT_TRUE(PumpUntil([&] { return h.Exists("Original files/slow/clip.mp4"); }));
    EXPECT_EQ(target.toStdString(), h.handed.join(", ").toStdString());
    const FileFacts converted = Probe(h.Path("Converted/slow/clip.mp4").toStdString());
    ASSERT_TRUE(converted.opened);
    EXPECT_NEAR(1.0, converted.duration, 0.1);
}

TEST_F(WatchFolderEngineTest, AFileTheListNeverTakesIsSortedAsFailedAndDoesNotHoldBackTheNext)
{
    Harness h(dir.path(), {300, 500}, false);
    Drop(h.root + "/clip.mp4");
    h.Start();
    ASSERT_TRUE(PumpUntil([&] { return h.Exists("Failed/clip.mp4"); }));
    EXPECT_TRUE(LogLines(h.logFile).join("\n").contains("Conversion is failed: clip.mp4"));
    EXPECT_TRUE(PumpUntil([&] { return h.watch->FileCount() == 0; }));
}

// A run that ended (killed) after converting but before sorting: the next run sorts by the record
// and converts nothing again; an output that appeared under the name recorded at the batch's start
// counts as converted; a file that changed since its record is converted anew.
TEST_F(WatchFolderEngineTest, WhatAnEarlierRunFinishedIsSortedWithoutConvertingAgain)
{
    const QString root = dir.filePath("root");
    Drop(root + "/done.mp4");
    Drop(root + "/converting.mp4");
    Drop(root + "/failed.mp4");
    Drop(root + "/changed.mp4");
    Drop(root + "/unfinished.mp4");
    Write(root + "/Converted/done.mp4", "converted");
    Write(root + "/Converted/converting.mp4", "converted");
    {
        WatchFolderJournal journal(dir.filePath("data/finished.jsonl"));
        journal.Record(root + "/done.mp4", WatchFolderJournal::Converted, root + "/Converted/done.mp4");
        journal.Record(root + "/converting.mp4", WatchFolderJournal::Converting, root + "/Converted/converting.mp4");
        journal.Record(root + "/failed.mp4", WatchFolderJournal::Failed, QString());
        journal.Record(root + "/changed.mp4", WatchFolderJournal::Converted, root + "/Converted/changed.mp4");
        journal.Record(root + "/unfinished.mp4", WatchFolderJournal::Converting, root + "/Converted/unfinished.mp4");
    }
    QThread::msleep(20);
    {
        QFile changed(root + "/changed.mp4");
        ASSERT_TRUE(changed.open(QIODevice::Append));
        changed.write("more");
    }

    Harness h(dir.path());
    h.Start();
    ASSERT_TRUE(PumpUntil([&] { return h.Settled() && h.Exists("Original files/unfinished.mp4"); }));
    h.handed.sort();
    EXPECT_EQ((root + "/changed.mp4, " + root + "/unfinished.mp4").toStdString(), h.handed.join(", ").toStdString());
    for (const char* name : {"done.mp4", "converting.mp4", "changed.mp4", "unfinished.mp4"})
        EXPECT_TRUE(h.Exists(QString("Original files/") + name)) << name;
    EXPECT_TRUE(h.Exists("Failed/failed.mp4"));
    EXPECT_GT(QFileInfo(h.Path("Converted/unfinished.mp4")).size(), 100);
    // Nothing is sorted twice, and the record is empty again.
    EXPECT_FALSE(h.Exists("Original files/done(1).mp4"));
    EXPECT_EQ(0, WatchFolderJournal(h.journal).Size());
}
