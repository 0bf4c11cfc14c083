// The engine's conversion run on the real model and worker: statuses and events in order, failures
// that do not stop the run, stopping, pausing, and the refusals of Start.
#include "../conversion/ConversionTestSupport.h"

#include "engine/ConversionJobLoad.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "media/MediaInfoExtractorQueue.h"
#include "media/MediaProbe.h"
#include "support/TestCatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <signal.h>
#include <unistd.h>

using namespace Brenic;
using namespace ConversionTest;

namespace {

// Drives the engine through whole runs and judges them by the events it reports and the files it
// leaves. The fixture holds an engine, a temporary folder and a recorder registered with the
// model. A typical test adds clips, waits for their analysis, selects them, starts the run and
// pumps the Qt event loop until the recorder's done flag is set. Worker processes are watched from
// outside through /proc, which tells how many there are, whether they are stopped and which files
// they hold open.
SP<const Conf::IPreset> Preset(const std::string& id)
{
    return Test::Catalogue()->GetPreset(id);
}

// Records the model's events as text, with the running bit at the time of each.
struct Recorder : ITranscoderModelEvent {
    explicit Recorder(TranscoderModel& m) : model(m) {}
    void Add(const std::string& e)
    {
        // The lock lets an event be added on one thread while the test takes a Snapshot on
        // another.
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
    }
    void OnModelStatusChanged(unsigned status) override
    {
        const bool now = (status & TranscoderModel::STATUS_RUNNING) != 0;
        // exchange gives back the previous state, so only a change of the running bit is recorded.
        // A status report that changes another bit, such as the paused one, adds nothing.
        if (now != running.exchange(now))
            Add(now ? "running" : "idle");
    }
    void OnItemChanged(const std::string& uid) override
    {
        const auto item = model.GetItem(uid);
        // Each further change of a failed item would add the text again, so tests search for it
        // instead of counting it.
        if (item.GetStatus() == ITranscoderDataItemInfo::STATUS_FAILED)
            Add(std::string("failed ") + (running ? "while running" : "after the run"));
    }
    void OnTranscodingTaskComplete(const std::string& uid) override { Add("complete " + uid); }
    void OnTranscodingTaskAborted(const std::string& uid) override { Add("aborted " + uid); }
    void OnAllTranscodingCompleted(bool ok, const PathList& outputs) override
    {
        // The number counts output paths, not items: a join of three clips ends with "all
        // completed ok 1".
        Add(std::string("all completed ") + (ok ? "ok " : "with failures ") + std::to_string(outputs.size()));
        // Set after the event is added, so a test that sees done also finds the final event in its
        // Snapshot.
        done = true;
    }
    void OnAllTranscodingAborted(const PathList&) override
    {
        Add("all aborted");
        done = true;
    }
    std::vector<std::string> Snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    TranscoderModel& model;
    std::mutex mutex;
    std::vector<std::string> events;
    std::atomic<bool> running{false};
    std::atomic<bool> done{false};
};

// Delivers queued events on this thread until the condition holds or the time is up. The condition
// is asked once more for the result, so it runs at least twice when it succeeds, and one with side
// effects must bear being repeated.
bool PumpUntil(const std::function<bool()>& condition, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    // processEvents returns as soon as nothing is pending, so this polls without sleeping; the 20
    // ms only limit one pass over a busy queue.
    while (!condition() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

class TranscoderRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("out"));
        engine.SetWorkerProgram(REELSMITH_CONVERT_PATH);
        model().RegisterEventHandler(&recorder);
        model().SetDestinationDirectoryPath(ioPath(dir.filePath("out").toStdString()));
        model().UpdateGeneralPreset(Preset("mp4"));
    }
    // The recorder is destroyed before the engine, so the model has to let go of it here. An
    // engine still at work during its own destruction could otherwise call a dead object.
    void TearDown() override { model().UnregisterEventHandler(&recorder); }
    TranscoderModel& model() { return engine.GetModel(); }
    // Tests index the returned uids in the order in which they passed the files, so the model's
    // list must keep that order.
    std::vector<std::string> AddAndAnalyse(const PathList& files)
    {
        model().AddListItems(files, model().GetDestinationDirectoryPath(), Preset("mp4"));
        model().WaitForAnalysis();
        model().SelectAllItems(true);
        return model().GetItemUids();
    }

    // Members are destroyed from the last to the first: the recorder, then the engine, then the
    // folder. The folder therefore still exists while the engine shuts down.
    QTemporaryDir dir;
    Transcoder engine;
    // Must stay below engine, from whose model it is built.
    Recorder recorder{engine.GetModel()};
};

} // namespace

TEST_F(TranscoderRunTest, ConvertsSelectedItemsAndReportsInOrder)
{
    const std::string a = MakeClip(dir.filePath("a.mkv"));
    const std::string b = MakeClip(dir.filePath("b.mkv"), "176x144");
    const auto uids = AddAndAnalyse({ioPath(a), ioPath(b)});
    ASSERT_EQ(uids.size(), 2u);
    // One at a time, so that the rows complete in the list's order.
    engine.SetMaxParallelJobs(1);
    ASSERT_TRUE(engine.ReadyToStart());
    engine.Start();
    EXPECT_FALSE(engine.ReadyToStart());
    // A second Start gives a logic_error, while one without selected items gives a runtime_error.
    // Neither type derives from the other, so a caller can tell the two refusals apart.
    EXPECT_THROW(engine.Start(), std::logic_error);
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));

    const auto events = recorder.Snapshot();
    // The whole list is compared, so an additional event fails the test too. The running bit
    // clears before the final report: a handler of that report already finds the run idle.
    const std::vector<std::string> expected{"running", "complete " + uids[0], "complete " + uids[1], "idle",
                                            "all completed ok 2"};
    EXPECT_EQ(events, expected);
    for (const std::string& uid : uids) {
        const auto item = model().GetItem(uid);
        EXPECT_EQ(item.GetStatus(), ITranscoderDataItemInfo::STATUS_FINISHED);
        EXPECT_EQ(item.GetProgress().percent, 100);
        const FileFacts facts = Probe(item.GetDestinationFilePath().utf8string());
        ASSERT_TRUE(facts.opened) << item.GetDestinationFilePath().utf8string();
        EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->codec, "h264");
    }
    EXPECT_TRUE(engine.ReadyToStart());
}

TEST_F(TranscoderRunTest, AFailedItemIsReportedWhileRunningAndTheNextStillConverts)
{
    const std::string bad = MakeClip(dir.filePath("bad.mkv"));
    const std::string good = MakeClip(dir.filePath("good.mkv"));
    const auto uids = AddAndAnalyse({ioPath(bad), ioPath(good)});
    // The first input disappears after it was analysed: its conversion fails.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(bad)));
    engine.Start();
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));

    const auto events = recorder.Snapshot();
    // The recorder chooses the text by its running flag at that moment. Finding this one and not
    // the other shows that the failure was reported before the run went idle.
    EXPECT_NE(std::find(events.begin(), events.end(), "failed while running"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "failed after the run"), events.end());
    // Only the good clip has an output, hence 1 for two items.
    EXPECT_EQ(events.back(), "all completed with failures 1");
    const auto failed = model().GetItem(uids[0]);
    EXPECT_EQ(failed.GetStatus(), ITranscoderDataItemInfo::STATUS_FAILED);
    EXPECT_NE(failed.GetErrorCode(), Proc::TE_NO_ERROR);
    EXPECT_FALSE(QFileInfo::exists(failed.GetDestinationFilePath().ToQString()));
    EXPECT_EQ(model().GetItem(uids[1]).GetStatus(), ITranscoderDataItemInfo::STATUS_FINISHED);
}

namespace {
// The worker processes this test started (children of this process).
std::vector<pid_t> WorkerProcesses()
{
    std::vector<pid_t> pids;
    QDir tasks("/proc/self/task");
    // The kernel lists children under the thread that started them, so the lists of all threads
    // are read; a worker started from another thread than this one would be missed otherwise.
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + "/children"));
        // A thread may end between the listing and the opening; it is passed over.
        if (!children.open(QIODevice::ReadOnly))
            continue;
        // Only the conversion workers: the analysis helpers are children too.
        for (const QByteArray& pid : children.readAll().split(' '))
            if (!pid.trimmed().isEmpty() &&
                QFileInfo("/proc/" + pid.trimmed() + "/exe").symLinkTarget().endsWith("/reelsmith-convert"))
                pids.push_back(pid_t(pid.trimmed().toInt()));
    }
    // A worker that has exited but is not yet reaped has no readable exe link and is not counted,
    // and neither is a child that has not yet executed the worker program. An empty result thus
    // does not prove that the process entries are gone; ProcessState does.
    return pids;
}

// The state letter of a process ('T' while stopped), 0 when it is gone.
char ProcessState(pid_t pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The name stands in brackets before the state and may itself hold spaces or brackets. In "12
    // (a) b) T 1" only the last bracket leads to the T, two characters further on.
    const int close = text.lastIndexOf(')');
    // An exited process that nobody has reaped still has its stat file and gives 'Z', so 0 says
    // more than that it ended.
    return close >= 0 && close + 2 < text.size() ? text[close + 2] : 0;
}

// Whether the process has a file open whose path holds the text.
bool WritesFile(pid_t pid, const QString& text)
{
    // The open mode is not looked at, so a file open for reading counts as well. The text should
    // be one that occurs only in the path of an output.
    const QString folder = QString("/proc/%1/fd").arg(pid);
    // QDir::System is needed for links whose target is no ordinary path, such as pipes and
    // sockets.
    for (const QString& fd : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        // readlink adds no terminator, so the text is built with the returned length. A descriptor
        // closed in the meantime gives -1 and is passed over.
        const ssize_t n = ::readlink((folder + "/" + fd).toLocal8Bit().constData(), target, sizeof(target) - 1);
        if (n > 0 && QString::fromLocal8Bit(target, int(n)).contains(text))
            return true;
    }
    return false;
}

// A song of a tone: WAV or FLAC by the name's extension.
std::string MakeSong(const QString& path, double seconds, int frequency = 440)
{
    // ASSERT cannot be used in a function that returns a value. After a failed ffmpeg run the path
    // is still returned, and the test goes on with the failure noted.
    EXPECT_TRUE(RunFfmpeg({"-f", "lavfi", "-i",
                           QString("sine=frequency=%1:sample_rate=44100:duration=%2").arg(frequency).arg(seconds),
                           "-ac", "2", path}));
    return path.toStdString();
}

// Every file in the folder, hidden ones (the temporary outputs) too.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

TEST_F(TranscoderRunTest, SoundItemsConvertSideBySideWithRightOutputs)
{
    PathList songs;
    // Makes song0.wav of 30 s, song1.flac of 35 s, song2.wav of 40 s and song3.flac of 45 s. The
    // lengths lie far enough apart for the 0.1 s check at the end to catch swapped outputs.
    for (int i = 0; i < 4; ++i)
        songs.push_back(ioPath(MakeSong(dir.filePath(QString("song%1.%2").arg(i).arg(i % 2 ? "flac" : "wav")),
                                        30.0 + 5 * i, 300 + 100 * i)));
    // AddAndAnalyse would add the songs with the mp4 preset, so its steps are written out here.
    model().AddListItems(songs, model().GetDestinationDirectoryPath(), Preset("mp3_320"));
    model().WaitForAnalysis();
    model().SelectAllItems(true);
    model().UpdateGeneralPreset(Preset("mp3_320"));
    const auto uids = model().GetItemUids();
    ASSERT_EQ(uids.size(), 4u);
    engine.SetMaxParallelJobs(0);  // as many as the machine holds
    // The highest counts seen at a polling moment, one taken from the processes and one from the
    // model. How many jobs run at once depends on the machine, so the checks ask only for more
    // than one.
    size_t mostAlive = 0;
    size_t mostConverting = 0;
    engine.Start();
    ASSERT_TRUE(PumpUntil([&] {
        mostAlive = std::max(mostAlive, WorkerProcesses().size());
        size_t converting = 0;
        for (const std::string& uid : uids)
            converting += model().GetItem(uid).GetStatus() == ITranscoderDataItemInfo::STATUS_CONVERTING;
        mostConverting = std::max(mostConverting, converting);
        return recorder.done.load();
    }));
    EXPECT_GT(mostAlive, 1u) << "more than one worker at once";
    EXPECT_GT(mostConverting, 1u);
    EXPECT_EQ(recorder.Snapshot().back(), "all completed ok 4");
    std::set<std::string> outputs;
    for (size_t i = 0; i < uids.size(); ++i) {
        const auto item = model().GetItem(uids[i]);
        EXPECT_EQ(item.GetStatus(), ITranscoderDataItemInfo::STATUS_FINISHED);
        const std::string out = item.GetDestinationFilePath().utf8string();
        outputs.insert(out);
        const FileFacts facts = Probe(out);
        ASSERT_TRUE(facts.opened) << out;
        ASSERT_NE(facts.First(AVMEDIA_TYPE_AUDIO), nullptr);
        EXPECT_EQ(facts.First(AVMEDIA_TYPE_AUDIO)->codec, "mp3");
        EXPECT_EQ(facts.First(AVMEDIA_TYPE_AUDIO)->channels, 2);
        // Each output holds its own song: its length tells them apart.
        EXPECT_NEAR(facts.duration, 30.0 + 5 * i, 0.1) << out;
    }
    // Four different paths: no two songs were written to the same file.
    EXPECT_EQ(outputs.size(), 4u);
    // Asked without pumping first: once the run has reported its end, no worker may be left.
    EXPECT_TRUE(WorkerProcesses().empty());
}

// A multi-threaded video encoder keeps only a few cores busy (its lookahead and the worker's own
// loop are serial), so on a machine of eight cores or more four 720p H.264 jobs run at once.
TEST_F(TranscoderRunTest, VideoItemsOf720pRunSideBySideOnAMachineOfEightCores)
{
    const int cores = MachineCapacity::Current().cores;
    if (cores < 8)
        GTEST_SKIP() << "needs eight cores, has " << cores;
    PathList clips;
    // The sources are MPEG-4 video, so the H.264 found in the outputs can only come from encoding,
    // not from a copied stream.
    for (int i = 0; i < 4; ++i)
        clips.push_back(ioPath(MakeClip(dir.filePath(QString("clip%1.mkv").arg(i)), "1280x720", 4.0, 10,
                                        {"-c:v", "mpeg4", "-c:a", "aac"})));
    const auto uids = AddAndAnalyse(clips);
    ASSERT_EQ(uids.size(), 4u);
    engine.SetMaxParallelJobs(0);
    size_t mostConverting = 0;
    engine.Start();
    // The limit is five minutes instead of the usual one, as four encoders share the machine.
    ASSERT_TRUE(PumpUntil([&] {
        size_t converting = 0;
        for (const std::string& uid : uids)
            converting += model().GetItem(uid).GetStatus() == ITranscoderDataItemInfo::STATUS_CONVERTING;
        mostConverting = std::max(mostConverting, converting);
        return recorder.done.load();
    }, 300000));
    // Exact, unlike in the sound test: at some polling moment all four items must have been
    // converting together.
    EXPECT_EQ(mostConverting, 4u) << "every 720p item at once";
    EXPECT_EQ(recorder.Snapshot().back(), "all completed ok 4");
    for (const std::string& uid : uids) {
        const FileFacts facts = Probe(model().GetItem(uid).GetDestinationFilePath().utf8string());
        ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
        EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->codec, "h264");
        EXPECT_EQ(facts.First(AVMEDIA_TYPE_VIDEO)->height, 720);
    }
}

TEST_F(TranscoderRunTest, APauseHoldsEveryWorkerAndStopEndsThemAllLeavingNoFile)
{
    // Twenty minutes of sound each, so that no song is finished before the pause and the stop
    // come.
    PathList songs;
    for (int i = 0; i < 3; ++i)
        songs.push_back(ioPath(MakeSong(dir.filePath(QString("long%1.flac").arg(i)), 1200.0)));
    model().AddListItems(songs, model().GetDestinationDirectoryPath(), Preset("aac_256"));
    model().WaitForAnalysis();
    model().SelectAllItems(true);
    model().UpdateGeneralPreset(Preset("aac_256"));
    engine.SetMaxParallelJobs(3);
    engine.Start();
    ASSERT_TRUE(PumpUntil([&] { return WorkerProcesses().size() == 3; }));
    // Every worker has begun writing before the pause.
    ASSERT_TRUE(PumpUntil([&] {
        for (const std::string& uid : model().GetItemUids())
            if (model().GetItem(uid).GetProgress().percent < 1)
                return false;
        return true;
    }));
    engine.Pause();
    ASSERT_TRUE(PumpUntil([&] { return (model().GetStatus() & TranscoderModel::STATUS_PAUSED) != 0; }));
    // The pids are kept for the rest of the test, because WorkerProcesses gives a new list on each
    // call and could name other processes later.
    const std::vector<pid_t> workers = WorkerProcesses();
    ASSERT_EQ(workers.size(), 3u);
    // The stop signal takes effect once each worker is next scheduled.
    EXPECT_TRUE(PumpUntil([&] {
        for (pid_t pid : workers)
            if (ProcessState(pid) != 'T')
                return false;
        return true;
    })) << "every worker is held";
    std::map<std::string, int> held;
    for (const std::string& uid : model().GetItemUids())
        held[uid] = model().GetItem(uid).GetProgress().percent;
    // Held workers write nothing more.
    QElapsedTimer idle;
    idle.start();
    // Used as a delay, so its result is ignored. Pumping instead of sleeping lets a late progress
    // report arrive and show up in the comparison below.
    PumpUntil([&] { return idle.elapsed() > 500; });
    for (const std::string& uid : model().GetItemUids())
        EXPECT_EQ(model().GetItem(uid).GetProgress().percent, held[uid]);
    for (pid_t pid : workers)
        EXPECT_EQ(ProcessState(pid), 'T') << "worker " << pid << " stays held";
    engine.Resume();
    ASSERT_TRUE(PumpUntil([&] { return (model().GetStatus() & TranscoderModel::STATUS_PAUSED) == 0; }));
    ASSERT_TRUE(PumpUntil([&] {
        // Only 'T' is looked for, since a worker that goes on may be running, sleeping or waiting
        // for the disk at the moment of reading.
        for (pid_t pid : workers)
            if (ProcessState(pid) == 'T')
                return false;
        return true;
    }));
    engine.Stop();
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));
    EXPECT_EQ(recorder.Snapshot().back(), "all aborted");
    // The end of the run has been reported already; the workers get up to five seconds to vanish.
    EXPECT_TRUE(PumpUntil([&] { return WorkerProcesses().empty(); }, 5000));
    // A worker that had ended without being reaped would show 'Z' here, so this also checks that
    // none stays behind as a zombie.
    for (pid_t pid : workers)
        EXPECT_EQ(ProcessState(pid), 0) << "worker " << pid << " is gone";
    EXPECT_TRUE(FilesIn(dir.filePath("out")).isEmpty()) << FilesIn(dir.filePath("out")).join(", ").toStdString();
    for (const std::string& uid : model().GetItemUids()) {
        // A stopped item goes back to ready instead of failed, so it can be converted in a later
        // run.
        EXPECT_EQ(model().GetItem(uid).GetStatus(), ITranscoderDataItemInfo::STATUS_READY);
        // This is the progress noted during the pause, not the present one. It shows that the
        // workers were well under way when they were held.
        EXPECT_GE(held[uid], 1);
    }
}

namespace {
// The run's remaining time as the engine reports it with its total progress, in order.
struct RemainingRecorder : ITranscoderModelEvent {
    void OnTotalProgressChanged(const Progress& progress) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        remaining.push_back(progress.remaining);
    }
    std::vector<avTime> Snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return remaining;
    }
    std::mutex mutex;
    std::vector<avTime> remaining;
};
} // namespace

TEST_F(TranscoderRunTest, TheRemainingTimeOfTheWholeRunAppearsAndFallsWithSeveralWorkers)
{
    const std::string a = MakeClip(dir.filePath("a.mkv"), "640x360", 60.0);
    const std::string b = MakeClip(dir.filePath("b.mkv"), "640x360", 60.0);
    AddAndAnalyse({ioPath(a), ioPath(b)});
    model().UpdateGeneralPreset(Preset("mp4_h265_original"));
    // With lossless conversion on, fitting streams can be copied, as in the join test further
    // down, and a run that short might end before an estimate appears.
    model().SetLosslessConversionEnabled(false);
    RemainingRecorder remaining;
    model().RegisterEventHandler(&remaining);
    engine.SetMaxParallelJobs(2);
    engine.Start();
    ASSERT_TRUE(PumpUntil([&] { return WorkerProcesses().size() == 2; }));
    // Unknown at first; then an estimate, and later a smaller one.
    avTime first = -1;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Each poll walks the whole history again, while first keeps the earliest positive
            // estimate once it is found.
            for (avTime r : remaining.Snapshot()) {
                if (r > 0 && first < 0)
                    first = r;
                // The margin keeps small wavering from counting as a fall. After -1, 90000000 and
                // 89500000 the wait goes on; 88000000 ends it, being more than 1000000 below the
                // first.
                if (first > 0 && r > 0 && r < first - 1000000)
                    return true;
            }
            // A run that ends early also ends the wait; the checks after it then decide whether
            // the estimate was seen to fall.
            return recorder.done.load();
        },
        600000));
    engine.Stop();
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));
    model().UnregisterEventHandler(&remaining);
    const std::vector<avTime> seen = remaining.Snapshot();
    ASSERT_FALSE(seen.empty());
    // The first report must say that the time is unknown, not give a guess or 0.
    EXPECT_EQ(seen.front(), -1) << "no estimate before the run has progressed";
    ASSERT_GT(first, 0) << "an estimate appeared";
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](avTime r) { return r > 0 && r < first - 1000000; }))
        << "the estimate fell";
}

TEST_F(TranscoderRunTest, AKilledWorkerFailsItsItemAndTheNextItemStillConverts)
{
    // Much longer than needed for a conversion alone, so that its worker is still writing when it
    // is looked up.
    const std::string first = MakeClip(dir.filePath("first.mkv"), "640x360", 20.0);
    const std::string second = MakeClip(dir.filePath("second.mkv"));
    const auto uids = AddAndAnalyse({ioPath(first), ioPath(second)});
    model().SetLosslessConversionEnabled(false);
    engine.Start();
    // Only the first item's worker is killed: the one writing its temporary output (the second
    // item's may run beside it).
    pid_t firstWorker = 0;
    ASSERT_TRUE(PumpUntil([&] {
        // The temporary output is a hidden file named after the clip, so the leading "/." and
        // "first" tell this worker from the one for second.mkv.
        for (pid_t pid : WorkerProcesses())
            if (WritesFile(pid, "/.first.part-"))
                firstWorker = pid;
        return firstWorker != 0;
    }));
    ::kill(firstWorker, SIGKILL);
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));
    const auto killed = model().GetItem(uids[0]);
    EXPECT_EQ(killed.GetStatus(), ITranscoderDataItemInfo::STATUS_FAILED);
    // SIGKILL leaves the worker no chance to report anything, so the engine has to work out this
    // error from the end of the process.
    EXPECT_EQ(killed.GetErrorCode(), Proc::TE_CONVERSION_EXCEPTION);
    EXPECT_EQ(model().GetItem(uids[1]).GetStatus(), ITranscoderDataItemInfo::STATUS_FINISHED);
    EXPECT_EQ(recorder.Snapshot().back(), "all completed with failures 1");
}

TEST_F(TranscoderRunTest, StopEndsTheRunAsAbortedAndLeavesNoOutput)
{
    const std::string clip = MakeClip(dir.filePath("long.mkv"), "640x360", 20.0);
    const auto uids = AddAndAnalyse({ioPath(clip)});
    model().UpdateGeneralPreset(Preset("mp4_h265_original"));
    model().SetLosslessConversionEnabled(false);
    engine.Start();
    // Waits for the conversion itself, so that the stop meets an item at work and not one still
    // queued.
    ASSERT_TRUE(PumpUntil([&] { return model().GetItem(uids[0]).GetStatus() == ITranscoderDataItemInfo::STATUS_CONVERTING; }));
    // The three requests follow one another without pumping, so Resume and Stop may come before
    // the pause has taken effect. None may get lost, or the run would hang and done never be set.
    engine.Pause();
    engine.Resume();
    engine.Stop();
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));
    const auto events = recorder.Snapshot();
    EXPECT_EQ(events.back(), "all aborted");
    EXPECT_NE(std::find(events.begin(), events.end(), "aborted " + uids[0]), events.end());
    const auto item = model().GetItem(uids[0]);
    EXPECT_EQ(item.GetStatus(), ITranscoderDataItemInfo::STATUS_READY);
    EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(TranscoderRunTest, JoinModeWritesOneOutputOfAllInputs)
{
    // The clips differ in picture size, so their streams cannot simply be put one after another.
    const std::string a = MakeClip(dir.filePath("a.mkv"), "320x240", 1.0);
    const std::string b = MakeClip(dir.filePath("b.mkv"), "640x360", 0.8);
    const std::string c = MakeClip(dir.filePath("c.mkv"), "176x144", 0.6);
    const auto uids = AddAndAnalyse({ioPath(a), ioPath(b), ioPath(c)});
    model().SetJoinModeEnabled(true);
    ASSERT_TRUE(model().IsJoinModeEnabled());
    engine.Start();
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));
    EXPECT_EQ(recorder.Snapshot().back(), "all completed ok 1");
    // The first input's record names the joined file (the joined row shows it); the others keep
    // their own names, for a conversion without Join.
    const auto first = model().GetItem(uids[0]);
    EXPECT_EQ(model().GetItem(model().GetJoinedItemUid()).GetDestinationFilePath(), first.GetDestinationFilePath());
    EXPECT_EQ(model().GetItem(uids[1]).GetDestinationFilePath().filename().utf8string(), "b.mp4");
    EXPECT_EQ(model().GetItem(uids[2]).GetDestinationFilePath().filename().utf8string(), "c.mp4");
    const FileFacts facts = Probe(first.GetDestinationFilePath().utf8string());
    ASSERT_TRUE(facts.opened);
    ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
    // The lengths add up: 1.0 + 0.8 + 0.6 = 2.4 s.
    EXPECT_NEAR(facts.duration, 2.4, 0.1);
}

namespace {
// The packets of the first stream of that type: their bytes, and their times in seconds.
struct Packets {
    std::vector<QByteArray> data;
    // In the order of the file, which is decoding order. With reordered pictures the times do not
    // rise steadily.
    std::vector<double> pts;
};
// Gives empty lists when the file does not open or has no stream of that type, so callers check
// for data before they compare.
Packets ReadPackets(const std::string& path, AVMediaType type)
{
    Packets packets;
    const Media::InputFormatPtr ctx = OpenOutput(path);
    if (!ctx)
        return packets;
    const int index = av_find_best_stream(ctx.get(), type, -1, -1, nullptr, 0);
    const Media::PacketPtr p = Media::MakePacket();
    // av_find_best_stream returns a negative number when it finds nothing; the loop is then never
    // entered.
    while (index >= 0 && av_read_frame(ctx.get(), p.get()) >= 0) {
        if (p->stream_index == index) {
            // The bytes are copied, because the packet's buffer is released at the end of each
            // pass.
            packets.data.emplace_back(reinterpret_cast<const char*>(p->data), p->size);
            // Turns stream ticks into seconds: 512 ticks of 1/12800 s are 0.04 s. Parts and output
            // may use different time bases, so raw ticks could not be compared.
            packets.pts.push_back(p->pts * av_q2d(ctx->streams[index]->time_base));
        }
        // Needed for packets of the other streams too, as av_read_frame hands over a new reference
        // each time.
        av_packet_unref(p.get());
    }
    return packets;
}
} // namespace

TEST_F(TranscoderRunTest, AJoinOfFittingClipsIsCopiedPacketForPacketWithItsTimesContinued)
{
    // The same encoder settings for every part: H.264 and stereo AAC at 48 kHz fit the MP4 preset.
    // MP4 parts with reordered pictures and the AAC encoder's priming: both streams begin before
    // the part's start, and each must still follow its own stream of the part before.
    const QStringList codecs{"-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac", "-ac", "2"};
    const std::vector<double> lengths{2.0, 1.6, 1.2};
    PathList parts;
    for (size_t i = 0; i < lengths.size(); ++i)
        parts.push_back(ioPath(MakeClip(dir.filePath(QString("part%1.mp4").arg(i)), "320x240", lengths[i], 25, codecs)));
    const auto uids = AddAndAnalyse(parts);
    model().SetLosslessConversionEnabled(true);
    model().SetJoinModeEnabled(true);
    engine.Start();
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));
    EXPECT_EQ(recorder.Snapshot().back(), "all completed ok 1");
    const auto first = model().GetItem(uids[0]);
    // Shows that the engine took the copying path. Equal packets are asked for below, which a new
    // encoding would not give.
    EXPECT_EQ(first.GetLastUsedTranscodingFeatures(), ITranscoderDataItemInfo::FEATURE_RAPIDCOPY);
    const std::string output = first.GetDestinationFilePath().utf8string();
    const FileFacts facts = Probe(output);
    ASSERT_TRUE(facts.opened) << output;
    EXPECT_NEAR(facts.duration, 4.8, 0.1);

    for (const AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
        SCOPED_TRACE(av_get_media_type_string(type));
        std::vector<QByteArray> expected;
        std::vector<size_t> partStarts;
        for (const ioPath& part : parts) {
            // Notes the index of the part's first packet in the joined sequence: parts of 50, 40
            // and 30 packets would give 0, 50 and 90.
            partStarts.push_back(expected.size());
            const Packets in = ReadPackets(part.utf8string(), type);
            ASSERT_FALSE(in.data.empty());
            expected.insert(expected.end(), in.data.begin(), in.data.end());
        }
        const Packets out = ReadPackets(output, type);
        // Asserted before the loop, which indexes both lists. Equal counts also make partStarts
        // valid for the output.
        ASSERT_EQ(out.data.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ(out.data[k], expected[k]) << "packet " << k;
        // Each part starts where the parts before it end.
        double before = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            const double tolerance = type == AVMEDIA_TYPE_VIDEO ? 0.1 : 0.05;
            const auto from = out.pts.begin() + long(partStarts[i]);
            const auto to = i + 1 < parts.size() ? out.pts.begin() + long(partStarts[i + 1]) : out.pts.end();
            // The earliest time of the part is searched for, since the packet that comes first in
            // the file need not be shown first.
            EXPECT_NEAR(*std::min_element(from, to), before, tolerance) << "part " << i;
            // The expected starts are 0, 2.0 and 3.6 s, and the end is the 4.8 s checked above.
            before += lengths[i];
        }
    }
}

TEST_F(TranscoderRunTest, ParallelJobsOfOneSourceNeverShareAnOutput)
{
    const std::string clip = MakeClip(dir.filePath("same.mkv"));
    AddAndAnalyse({ioPath(clip)});
    // The copy has the same source file, so both items would naturally be given the same output
    // name.
    model().DuplicateItems(model().GetItemUids());
    model().WaitForAnalysis();
    model().SelectAllItems(true);
    const auto uids = model().GetItemUids();
    ASSERT_EQ(uids.size(), 2u);
    engine.SetMaxParallelJobs(2);
    engine.Start();
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));
    EXPECT_EQ(recorder.Snapshot().back(), "all completed ok 2");
    const auto a = model().GetItem(uids[0]).GetDestinationFilePath();
    const auto b = model().GetItem(uids[1]).GetDestinationFilePath();
    EXPECT_NE(a, b);
    // Two jobs writing into one file would hardly leave both readable, so each output is opened on
    // its own.
    EXPECT_TRUE(Probe(a.utf8string()).opened);
    EXPECT_TRUE(Probe(b.utf8string()).opened);
}

// A plain TEST with an engine of its own: the fixture's engine lives until the test is over, while
// here its destructor is what is being tested.
TEST(TranscoderShutdown, DestroyingTheEngineMidRunEndsEveryWorkerAndLeavesNoOutput)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("out"));
    const std::string clip = MakeClip(dir.filePath("long.mkv"), "640x360", 20.0);
    // With one job two of the three items are still waiting when the engine goes; with three jobs
    // all of them are converting.
    for (const int parallel : {1, 3}) {
        SCOPED_TRACE(parallel);
        {
            // The inner block destroys the engine while the folder outlives it and can still be
            // looked into.
            Transcoder engine;
            engine.SetWorkerProgram(REELSMITH_CONVERT_PATH);
            engine.SetMaxParallelJobs(parallel);
            TranscoderModel& model = engine.GetModel();
            model.SetDestinationDirectoryPath(ioPath(dir.filePath("out").toStdString()));
            model.SetLosslessConversionEnabled(false);
            model.AddListItems({ioPath(clip), ioPath(clip), ioPath(clip)}, model.GetDestinationDirectoryPath(),
                               Preset("mp4_h265_original"));
            model.WaitForAnalysis();
            model.SelectAllItems(true);
            engine.Start();
            // Waits for the exact number of workers, so that the engine is destroyed in the middle
            // of the run and not before it began.
            ASSERT_TRUE(PumpUntil([&] { return int(WorkerProcesses().size()) == parallel; }));
        }
        EXPECT_TRUE(PumpUntil([&] { return WorkerProcesses().empty(); }, 5000));
        // The second pass uses the same folder, so a file left by the first would show there as
        // well.
        EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(TranscoderRunTest, StartWithoutSelectedItemsThrows)
{
    // Here the list is empty; further down it holds an item that is not selected. Both are refused
    // in the same way.
    EXPECT_THROW(engine.Start(), std::runtime_error);
    const std::string clip = MakeClip(dir.filePath("c.mkv"));
    AddAndAnalyse({ioPath(clip)});
    model().SelectAllItems(false);
    EXPECT_THROW(engine.Start(), std::runtime_error);
    // A refused Start must not leave the engine marked as running.
    EXPECT_TRUE(engine.ReadyToStart());
}

namespace {

// Analyses with the real probe, but only once the test opens the gate: Convert can then be
// pressed while items are still being analysed.
class GatedExtractor : public ClientAPI::IMediaInfoExtractor {
public:
    ClientAPI::ExtractorType GetType() const override { return ClientAPI::EXTRACTOR_IN_PROCESS; }
    void SetSettings(const Core::Property&) override {}
    Media::ProbeResult Extract(const ioPath& path, const Media::ThumbnailParams& params) const override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a gate opened before the wait began, which would otherwise miss the
        // notification, and wake-ups without cause.
        m_opened.wait(lock, [this] { return m_open; });
        // Released before the slow probe, so that several analyses can run at once and Open is not
        // held up.
        lock.unlock();
        return Media::ProbeMediaFile(path, params);
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        // Several analyses may be waiting, so all are woken. The gate stays open, and later ones
        // pass straight through.
        m_opened.notify_all();
    }

private:
    // Mutable because Extract is const but has to lock and wait.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    bool m_open = false;
};

} // namespace

// Convert pressed while items are still being analysed: the run waits for their analysis and
// converts them, instead of leaving them out without a word; one that cannot be read fails the
// run; a stop while waiting ends it as aborted.
TEST_F(TranscoderRunTest, ItemsStillBeingAnalysedAreConvertedOnceAnalysed)
{
    const std::string a = MakeClip(dir.filePath("a.mkv"));
    const std::string b = MakeClip(dir.filePath("b.mkv"), "176x144");
    for (const char* how : {"converted", "unreadable", "stopped"}) {
        SCOPED_TRACE(how);
        const std::string mode(how);
        for (const std::string& uid : model().GetItemUids())
            model().RemoveItem(uid);
        // The three passes share one engine and recorder. With done still set, the next wait would
        // end at once and read the events of the pass before.
        recorder.done = false;
        {
            std::lock_guard<std::mutex> lock(recorder.mutex);
            recorder.events.clear();
        }
        auto gate = MakeSP<GatedExtractor>();
        // Opened on every way out, so that a failed check leaves no analysis waiting for ever.
        struct OpenOnExit {
            GatedExtractor& gate;
            ~OpenOnExit() { gate.Open(); }
        } openOnExit{*gate};
        // Each pass gets a new queue with a closed gate, as the gate of the pass before stays
        // open.
        engine.SetMediaInfoExtractionQueue(ClientAPI::MediaInfoExtractorQueue::Create(gate));
        const QString text = dir.filePath("text.mkv");
        {
            QFile f(text);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("This is no video at all.\n");
        }
        // AddAndAnalyse cannot be used: it waits for the analysis, which cannot end while the gate
        // is closed.
        model().AddListItems({ioPath(a), ioPath(mode == "unreadable" ? text.toStdString() : b)},
                             model().GetDestinationDirectoryPath(), Preset("mp4"));
        model().SelectAllItems(true);
        const auto uids = model().GetItemUids();
        ASSERT_EQ(uids.size(), 2u);
        // Proves that the gate holds. With an item already analysed, the test would be an ordinary
        // run.
        ASSERT_EQ(model().GetItem(uids[0]).GetStatus(), ITranscoderDataItemInfo::STATUS_ANALYSING);
        ASSERT_NO_THROW(engine.Start());
        EXPECT_FALSE(engine.ReadyToStart());
        // Stopped before the gate opens, so the run must end while it is still waiting for the
        // analysis.
        if (mode == "stopped")
            engine.Stop();
        gate->Open();
        ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));
        const auto events = recorder.Snapshot();
        ASSERT_FALSE(events.empty());
        if (mode == "converted") {
            EXPECT_EQ(events.back(), "all completed ok 2");
            for (const std::string& uid : uids)
                EXPECT_EQ(model().GetItem(uid).GetStatus(), ITranscoderDataItemInfo::STATUS_FINISHED);
        } else if (mode == "unreadable") {
            // An item that cannot be opened is left out of the run: it gets its own status and
            // does not turn the result into one with failures.
            EXPECT_EQ(events.back(), "all completed ok 1") << "the readable item converts";
            EXPECT_EQ(model().GetItem(uids[0]).GetStatus(), ITranscoderDataItemInfo::STATUS_FINISHED);
            EXPECT_EQ(model().GetItem(uids[1]).GetStatus(), ITranscoderDataItemInfo::STATUS_CANNOT_OPEN);
        } else {
            EXPECT_EQ(events.back(), "all aborted");
            // The stop ends the run at once; the analysis it stopped waiting for goes on and
            // leaves the item ready, not converted.
            EXPECT_TRUE(PumpUntil([&] {
                return model().GetItem(uids[0]).GetStatus() != ITranscoderDataItemInfo::STATUS_ANALYSING;
            }));
            EXPECT_EQ(model().GetItem(uids[0]).GetStatus(), ITranscoderDataItemInfo::STATUS_READY);
        }
        // The next pass starts the same engine again, so it has to accept a Start first.
        ASSERT_TRUE(PumpUntil([&] { return engine.ReadyToStart(); }));
    }
}

int main(int argc, char** argv)
{
    // Must exist before the tests run: PumpUntil needs its event loop to deliver anything, which
    // is why the program has a main of its own.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
