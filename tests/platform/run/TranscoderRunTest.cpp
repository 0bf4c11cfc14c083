// The engine's conversion run on the real model and worker: statuses and events in order, failures
// that do not stop the run, stopping, pausing, and the refusals of Start.
#include "../conversion/ConversionTestSupport.h"

#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "support/TestCatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <signal.h>

using namespace Brenic;
using namespace ConversionTest;

namespace {

SP<const Conf::IPreset> Preset(const std::string& id)
{
    return Test::Catalogue()->GetPreset(id);
}

// Records the model's events as text, with the running bit at the time of each.
struct Recorder : ITranscoderModelEvent {
    explicit Recorder(TranscoderModel& m) : model(m) {}
    void Add(const std::string& e)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
    }
    void OnModelStatusChanged(unsigned status) override
    {
        const bool now = (status & TranscoderModel::STATUS_RUNNING) != 0;
        if (now != running.exchange(now))
            Add(now ? "running" : "idle");
    }
    void OnItemChanged(const std::string& uid) override
    {
        const auto item = model.GetItem(uid);
        if (item.GetStatus() == ITranscoderDataItemInfo::STATUS_FAILED)
            Add(std::string("failed ") + (running ? "while running" : "after the run"));
    }
    void OnTranscodingTaskComplete(const std::string& uid) override { Add("complete " + uid); }
    void OnTranscodingTaskAborted(const std::string& uid) override { Add("aborted " + uid); }
    void OnAllTranscodingCompleted(bool ok, const PathList& outputs) override
    {
        Add(std::string("all completed ") + (ok ? "ok " : "with failures ") + std::to_string(outputs.size()));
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

bool PumpUntil(const std::function<bool()>& condition, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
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
    void TearDown() override { model().UnregisterEventHandler(&recorder); }
    TranscoderModel& model() { return engine.GetModel(); }
    std::vector<std::string> AddAndAnalyse(const PathList& files)
    {
        model().AddListItems(files, model().GetDestinationDirectoryPath(), Preset("mp4"));
        model().WaitForAnalysis();
        model().SelectAllItems(true);
        return model().GetItemUids();
    }

    QTemporaryDir dir;
    Transcoder engine;
    Recorder recorder{engine.GetModel()};
};

} // namespace

TEST_F(TranscoderRunTest, ConvertsSelectedItemsAndReportsInOrder)
{
    const std::string a = MakeClip(dir.filePath("a.mkv"));
    const std::string b = MakeClip(dir.filePath("b.mkv"), "176x144");
    const auto uids = AddAndAnalyse({ioPath(a), ioPath(b)});
    ASSERT_EQ(uids.size(), 2u);
    ASSERT_TRUE(engine.ReadyToStart());
    engine.Start();
    EXPECT_FALSE(engine.ReadyToStart());
    EXPECT_THROW(engine.Start(), std::logic_error);
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));

    const auto events = recorder.Snapshot();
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
    EXPECT_NE(std::find(events.begin(), events.end(), "failed while running"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "failed after the run"), events.end());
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
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + "/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        // Only the conversion workers: the analysis helpers are children too.
        for (const QByteArray& pid : children.readAll().split(' '))
            if (!pid.trimmed().isEmpty() &&
                QFileInfo("/proc/" + pid.trimmed() + "/exe").symLinkTarget().endsWith("/reelsmith-convert"))
                pids.push_back(pid_t(pid.trimmed().toInt()));
    }
    return pids;
}
}

TEST_F(TranscoderRunTest, AKilledWorkerFailsItsItemAndTheNextItemStillConverts)
{
    const std::string first = MakeClip(dir.filePath("first.mkv"), "640x360", 20.0);
    const std::string second = MakeClip(dir.filePath("second.mkv"));
    const auto uids = AddAndAnalyse({ioPath(first), ioPath(second)});
    model().SetLosslessConversionEnabled(false);
    engine.Start();
    ASSERT_TRUE(PumpUntil([&] { return !WorkerProcesses().empty(); }));
    for (pid_t pid : WorkerProcesses())
        ::kill(pid, SIGKILL);
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));
    const auto killed = model().GetItem(uids[0]);
    EXPECT_EQ(killed.GetStatus(), ITranscoderDataItemInfo::STATUS_FAILED);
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
    ASSERT_TRUE(PumpUntil([&] { return model().GetItem(uids[0]).GetStatus() == ITranscoderDataItemInfo::STATUS_CONVERTING; }));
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
    const std::string a = MakeClip(dir.filePath("a.mkv"), "320x240", 1.0);
    const std::string b = MakeClip(dir.filePath("b.mkv"), "640x360", 0.8);
    const std::string c = MakeClip(dir.filePath("c.mkv"), "176x144", 0.6);
    const auto uids = AddAndAnalyse({ioPath(a), ioPath(b), ioPath(c)});
    model().SetJoinModeEnabled(true);
    ASSERT_TRUE(model().IsJoinModeEnabled());
    engine.Start();
    ASSERT_TRUE(PumpUntil([&] { return recorder.done.load(); }));
    EXPECT_EQ(recorder.Snapshot().back(), "all completed ok 1");
    const auto first = model().GetItem(uids[0]);
    for (const std::string& uid : uids)
        EXPECT_EQ(model().GetItem(uid).GetDestinationFilePath(), first.GetDestinationFilePath());
    const FileFacts facts = Probe(first.GetDestinationFilePath().utf8string());
    ASSERT_TRUE(facts.opened);
    ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_NEAR(facts.duration, 2.4, 0.1);
}

TEST_F(TranscoderRunTest, ParallelJobsOfOneSourceNeverShareAnOutput)
{
    const std::string clip = MakeClip(dir.filePath("same.mkv"));
    AddAndAnalyse({ioPath(clip)});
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
    EXPECT_TRUE(Probe(a.utf8string()).opened);
    EXPECT_TRUE(Probe(b.utf8string()).opened);
}

TEST(TranscoderShutdown, DestroyingTheEngineMidRunEndsEveryWorkerAndLeavesNoOutput)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("out"));
    const std::string clip = MakeClip(dir.filePath("long.mkv"), "640x360", 20.0);
    for (const int parallel : {1, 3}) {
        SCOPED_TRACE(parallel);
        {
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
            ASSERT_TRUE(PumpUntil([&] { return int(WorkerProcesses().size()) == parallel; }));
        }
        EXPECT_TRUE(PumpUntil([&] { return WorkerProcesses().empty(); }, 5000));
        EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(TranscoderRunTest, StartWithoutSelectedItemsThrows)
{
    EXPECT_THROW(engine.Start(), std::runtime_error);
    const std::string clip = MakeClip(dir.filePath("c.mkv"));
    AddAndAnalyse({ioPath(clip)});
    model().SelectAllItems(false);
    EXPECT_THROW(engine.Start(), std::runtime_error);
    EXPECT_TRUE(engine.ReadyToStart());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
