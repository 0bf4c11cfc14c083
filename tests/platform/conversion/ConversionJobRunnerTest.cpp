// The runner drives the real worker: the output appears under its final name only after a clean
// finish, never over an input or an existing file; stop, pause (also as the worker starts), a
// killed worker, a full disk and a missing worker end the way they should. Also the line protocol and the free names.
#include "ConversionTestSupport.h"

#include "engine/ConversionJobRunner.h"
#include "engine/ConversionOutputName.h"
#include "engine/ConversionWorkerLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Brenic;
using namespace ConversionTest;
using Outcome = ConversionJobRunner::Outcome;

namespace {

class ConversionJobRunnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureCoreApplication();
        ASSERT_TRUE(s_dir.isValid());
        s_clip = MakeClip(s_dir.filePath("clip.mp4"));
        s_long = MakeClip(s_dir.filePath("long.mp4"), "640x360", 6, 25, {"-c:v", "mpeg4", "-q:v", "5", "-c:a", "aac"});
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_out.isValid());
        m_runner = std::make_unique<ConversionJobRunner>(REELSMITH_CONVERT_PATH);
        QObject::connect(m_runner.get(), &ConversionJobRunner::ProgressChanged,
                         [this](double f, double, double) { m_progress.push_back(f); });
    }

    Media::ConversionJob Job(const std::string& input, const QString& outName)
    {
        Media::ConversionJob job;
        job.inputs = {Input(input)};
        job.settings = Mp4Settings();
        job.outputPath = ioPath(m_out.filePath(outName).toStdString());
        return job;
    }

    // A job slow enough to act on while it runs.
    Media::ConversionJob SlowJob(const QString& outName)
    {
        Media::ConversionJob job = Job(s_long, outName);
        job.settings.video.encoderPreset = "veryslow";
        job.settings.video.options = {{"threads", "2"}};
        return job;
    }

    // Runs the event loop until the runner finishes (or two minutes pass).
    Outcome WaitForFinish()
    {
        QEventLoop loop;
        Outcome outcome = Outcome::Failed;
        bool done = false;
        auto c = QObject::connect(m_runner.get(), &ConversionJobRunner::Finished, [&](Outcome o) {
            outcome = o;
            done = true;
            loop.quit();
        });
        QTimer::singleShot(540000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(c);
        EXPECT_TRUE(done) << "the runner did not finish";
        return outcome;
    }

    // Runs the event loop until the first progress line arrived while running.
    void WaitForProgress()
    {
        QEventLoop loop;
        auto c = QObject::connect(m_runner.get(), &ConversionJobRunner::ProgressChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(c);
        ASSERT_TRUE(m_runner->IsRunning());
    }

    // Runs the event loop until the worker is stopped by its pause (its state in /proc is "T"),
    // then once more, so that what it wrote before it stopped has been read.
    void WaitUntilWorkerStopped()
    {
        const QString stat = QString("/proc/%1/stat").arg(m_runner->ProcessId());
        for (int i = 0; i < 3000; ++i) {
            QFile f(stat);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray line = f.readAll();
                const int end = line.lastIndexOf(')');
                if (end >= 0 && line.mid(end + 2, 1) == "T")
                    break;
            }
            Wait(10);
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static void Wait(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Files in the output folder.
    QStringList Files() const
    {
        return QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    static QTemporaryDir s_dir;
    static std::string s_clip;
    static std::string s_long;
    QTemporaryDir m_out;
    std::unique_ptr<ConversionJobRunner> m_runner;
    std::vector<double> m_progress;
};

QTemporaryDir ConversionJobRunnerTest::s_dir;
std::string ConversionJobRunnerTest::s_clip;
std::string ConversionJobRunnerTest::s_long;

TEST_F(ConversionJobRunnerTest, FinishedOutputGetsItsFinalName)
{
    ASSERT_TRUE(m_runner->Start(Job(s_clip, "out.mp4")));
    EXPECT_FALSE(m_runner->Start(Job(s_clip, "again.mp4")));  // one job at a time
    ASSERT_EQ(WaitForFinish(), Outcome::Succeeded) << m_runner->GetError().GetErrorCode();
    EXPECT_EQ(Files(), QStringList{"out.mp4"});
    EXPECT_EQ(m_runner->GetOutputPath().utf8string(), m_out.filePath("out.mp4").toStdString());
    const FileFacts f = Probe(m_out.filePath("out.mp4").toStdString());
    EXPECT_EQ(f.Count(AVMEDIA_TYPE_VIDEO), 1);
    EXPECT_EQ(f.Count(AVMEDIA_TYPE_AUDIO), 1);
    ASSERT_FALSE(m_progress.empty());
    EXPECT_DOUBLE_EQ(m_progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(m_progress.begin(), m_progress.end()));
}

TEST_F(ConversionJobRunnerTest, NamesUpToTheFolderLimitConvert)
{
    // The temporary name is longer than the final one unless it is shortened; a name at the limit
    // must convert all the same, also when the cut falls inside a multi-byte letter.
    const long limit = ::pathconf(m_out.path().toUtf8().constData(), _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    const std::vector<QString> names{QString(int(limit) - 4, QChar('a')) + ".mp4",
                                     QString(int(limit) - 14, QChar('b')) + ".mp4",
                                     QString(int(limit - 4) / 2, QChar(0xE9)) + ".mp4"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_LE(name.toUtf8().size(), limit);
        ASSERT_TRUE(m_runner->Start(Job(s_clip, name)));
        ASSERT_EQ(WaitForFinish(), Outcome::Succeeded) << m_runner->GetError().GetErrorCode();
        EXPECT_TRUE(Files().contains(name));
        EXPECT_EQ(Probe(m_out.filePath(name).toStdString()).Count(AVMEDIA_TYPE_VIDEO), 1);
        QFile::remove(m_out.filePath(name));
    }
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(ConversionJobRunnerTest, NextJobCanStartFromTheFinishedSignal)
{
    int finished = 0;
    QObject::connect(m_runner.get(), &ConversionJobRunner::Finished, [&](Outcome) {
        if (++finished == 1) {
            EXPECT_TRUE(m_runner->Start(Job(s_clip, "second.mp4")));
        }
    });
    ASSERT_TRUE(m_runner->Start(Job(s_clip, "first.mp4")));
    EXPECT_EQ(WaitForFinish(), Outcome::Succeeded);
    EXPECT_EQ(WaitForFinish(), Outcome::Succeeded);
    EXPECT_EQ(Files(), (QStringList{"first.mp4", "second.mp4"}));
}

TEST_F(ConversionJobRunnerTest, NeverWritesOverAFileThatAppearedMeanwhile)
{
    ASSERT_TRUE(m_runner->Start(Job(s_clip, "taken.mp4")));
    QFile other(m_out.filePath("taken.mp4"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep me");
    other.close();
    ASSERT_EQ(WaitForFinish(), Outcome::Succeeded);
    EXPECT_EQ(Files(), (QStringList{"taken(1).mp4", "taken.mp4"}));
    EXPECT_EQ(QFileInfo(m_out.filePath("taken.mp4")).size(), 7);
    EXPECT_EQ(m_runner->GetOutputPath().utf8string(), m_out.filePath("taken(1).mp4").toStdString());
}

TEST_F(ConversionJobRunnerTest, NeverWritesOverTheInput)
{
    Media::ConversionJob job = Job(s_clip, "x.mp4");
    job.outputPath = ioPath(s_clip);
    const qint64 size = QFileInfo(QString::fromStdString(s_clip)).size();
    ASSERT_TRUE(m_runner->Start(job));
    EXPECT_EQ(WaitForFinish(), Outcome::Succeeded);
    // The input keeps its bytes; the output took a free name beside it.
    EXPECT_EQ(QFileInfo(QString::fromStdString(s_clip)).size(), size);
    EXPECT_EQ(m_runner->GetOutputPath().utf8string(), s_dir.filePath("clip(1).mp4").toStdString());
    QFile::remove(s_dir.filePath("clip(1).mp4"));
}

// A job that may replace: the old file stays as it was through a failure and a stop, and is
// replaced in one step by a complete output; an input, also through a link, is never replaced.
TEST_F(ConversionJobRunnerTest, AReplacingJobReplacesTheOldFileOnlyWhenCompleteAndNeverAnInput)
{
    const QString old = m_out.filePath("old.mp4");
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the old file");
    }
    auto oldIsKept = [&] {
        QFile file(old);
        return file.open(QIODevice::ReadOnly) && file.readAll() == "the old file" && Files() == QStringList{"old.mp4"};
    };
    Media::ConversionJob failing = Job(s_clip, "old.mp4");
    failing.replaceExisting = true;
    failing.settings.audio.encoder = "libfdk_aac_missing";
    ASSERT_TRUE(m_runner->Start(failing));
    EXPECT_EQ(WaitForFinish(), Outcome::Failed);
    EXPECT_TRUE(oldIsKept()) << Files().join(",").toStdString();

    Media::ConversionJob stopped = SlowJob("old.mp4");
    stopped.replaceExisting = true;
    ASSERT_TRUE(m_runner->Start(stopped));
    WaitForProgress();
    m_runner->Stop();
    EXPECT_EQ(WaitForFinish(), Outcome::Stopped);
    EXPECT_TRUE(oldIsKept()) << Files().join(",").toStdString();

    Media::ConversionJob replacing = Job(s_clip, "old.mp4");
    replacing.replaceExisting = true;
    ASSERT_TRUE(m_runner->Start(replacing));
    ASSERT_EQ(WaitForFinish(), Outcome::Succeeded) << m_runner->GetError().GetErrorCode();
    EXPECT_EQ(Files(), QStringList{"old.mp4"});
    EXPECT_EQ(m_runner->GetOutputPath().utf8string(), old.toStdString());
    EXPECT_EQ(Probe(old.toStdString()).Count(AVMEDIA_TYPE_VIDEO), 1);

    // Not over the input itself, nor over a hard link or a symbolic link to it.
    const QString input = QString::fromStdString(s_clip);
    const QByteArray inputBytes = [&] { QFile f(input); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
    ASSERT_FALSE(inputBytes.isEmpty());
    ASSERT_EQ(::link(s_clip.c_str(), m_out.filePath("hard.mp4").toUtf8().constData()), 0);
    ASSERT_TRUE(QFile::link(input, m_out.filePath("soft.mp4")));
    for (const QString& target : {input, m_out.filePath("hard.mp4"), m_out.filePath("soft.mp4")}) {
        SCOPED_TRACE(target.toStdString());
        Media::ConversionJob job = Job(s_clip, "x.mp4");
        job.outputPath = ioPath(target.toStdString());
        job.replaceExisting = true;
        ASSERT_TRUE(m_runner->Start(job));
        ASSERT_EQ(WaitForFinish(), Outcome::Succeeded);
        const QFileInfo info(target);
        const QString free = info.path() + "/" + info.completeBaseName() + "(1).mp4";
        EXPECT_EQ(m_runner->GetOutputPath().utf8string(), free.toStdString());
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), inputBytes) << "the input keeps its bytes";
        QFile::remove(free);
    }
    struct stat a {}, b {};
    ASSERT_EQ(::stat(s_clip.c_str(), &a), 0);
    ASSERT_EQ(::stat(m_out.filePath("hard.mp4").toUtf8().constData(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino) << "the hard link still names the input";
    EXPECT_TRUE(QFileInfo(m_out.filePath("soft.mp4")).isSymLink());
}

TEST_F(ConversionJobRunnerTest, FailureKeepsTheCodeAndLeavesNoFile)
{
    Media::ConversionJob job = Job(s_clip, "fail.mp4");
    job.settings.audio.encoder = "libfdk_aac_missing";
    ASSERT_TRUE(m_runner->Start(job));
    EXPECT_EQ(WaitForFinish(), Outcome::Failed);
    EXPECT_EQ(m_runner->GetError().GetErrorCode(), Proc::TE_ALL_ENCODERS_DISABLED);
    EXPECT_EQ(m_runner->GetError().GetCodecID(), "libfdk_aac_missing");
    EXPECT_FALSE(m_runner->GetError().GetDetails().empty());
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(ConversionJobRunnerTest, StopInMidRunLeavesNoOutput)
{
    ASSERT_TRUE(m_runner->Start(SlowJob("stopped.mp4")));
    WaitForProgress();
    m_runner->Stop();
    EXPECT_EQ(WaitForFinish(), Outcome::Stopped);
    EXPECT_TRUE(Files().isEmpty()) << Files().join(",").toStdString();
}

TEST_F(ConversionJobRunnerTest, StopWhilePausedEndsToo)
{
    ASSERT_TRUE(m_runner->Start(SlowJob("paused-stop.mp4")));
    WaitForProgress();
    m_runner->Pause();
    m_runner->Stop();
    EXPECT_EQ(WaitForFinish(), Outcome::Stopped);
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(ConversionJobRunnerTest, PauseHoldsTheOutputStillAndResumeCompletesIt)
{
    ASSERT_TRUE(m_runner->Start(SlowJob("paused.mp4")));
    WaitForProgress();
    m_runner->Pause();
    ASSERT_TRUE(m_runner->IsPaused());
    WaitUntilWorkerStopped();
    const QString temp = m_runner->GetTemporaryOutputPath().ToQString();
    const qint64 before = QFileInfo(temp).size();
    const size_t progressBefore = m_progress.size();
    Wait(700);  // a paused worker writes nothing, however long it is left
    EXPECT_EQ(QFileInfo(temp).size(), before);
    EXPECT_EQ(m_progress.size(), progressBefore);
    m_runner->Resume();
    EXPECT_FALSE(m_runner->IsPaused());
    ASSERT_EQ(WaitForFinish(), Outcome::Succeeded);
    const FileFacts f = Probe(m_out.filePath("paused.mp4").toStdString());
    ASSERT_NE(f.First(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_NEAR(f.First(AVMEDIA_TYPE_VIDEO)->duration, 6.0, 0.04 + 1e-3);
}

TEST_F(ConversionJobRunnerTest, APauseAsTheWorkerStartsHoldsTheWorkerOnceItRuns)
{
    // Right after Start the child is forked but its start is not reported yet: stopped now, it
    // would be held before it runs the worker, and a failed start would never be told.
    ASSERT_TRUE(m_runner->Start(SlowJob("paused-early.mp4")));
    m_runner->Pause();
    EXPECT_TRUE(m_runner->IsPaused());
    WaitUntilWorkerStopped();
    const QString exe = QFileInfo(QString("/proc/%1/exe").arg(m_runner->ProcessId())).symLinkTarget();
    EXPECT_EQ(exe.toStdString(), QFileInfo(REELSMITH_CONVERT_PATH).canonicalFilePath().toStdString())
        << "the stopped process is the worker";
    m_runner->Resume();
    EXPECT_FALSE(m_runner->IsPaused());
    EXPECT_EQ(WaitForFinish(), Outcome::Succeeded);
}

TEST_F(ConversionJobRunnerTest, APauseAsAMissingWorkerFailsToStartStillEndsTheJob)
{
    m_runner = std::make_unique<ConversionJobRunner>(m_out.filePath("no-such-worker"));
    ASSERT_TRUE(m_runner->Start(Job(s_clip, "never.mp4")));
    m_runner->Pause();
    EXPECT_EQ(WaitForFinish(), Outcome::Failed);
    EXPECT_EQ(m_runner->GetError().GetErrorCode(), Proc::TE_INTERNAL_ERROR);
    EXPECT_FALSE(m_runner->IsPaused());
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(ConversionJobRunnerTest, KilledWorkerIsReportedAsCrashed)
{
    ASSERT_TRUE(m_runner->Start(SlowJob("killed.mp4")));
    WaitForProgress();
    ASSERT_EQ(::kill(pid_t(m_runner->ProcessId()), SIGKILL), 0);
    EXPECT_EQ(WaitForFinish(), Outcome::Failed);
    EXPECT_EQ(m_runner->GetError().GetErrorCode(), Proc::TE_CONVERSION_EXCEPTION);
    EXPECT_FALSE(m_runner->GetError().GetDetails().empty());
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(ConversionJobRunnerTest, FileSizeLimitFailsWithNoSpace)
{
    // The worker inherits the limit; this process only writes the small job file meanwhile.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool started = m_runner->Start(Job(s_clip, "full.mp4"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForFinish(), Outcome::Failed);
    EXPECT_EQ(m_runner->GetError().GetErrorCode(), Proc::TE_NO_SPACE_ON_VOLUME);
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(ConversionJobRunnerTest, MissingOutputFolderFailsBeforeTheWorkerStarts)
{
    Media::ConversionJob job = Job(s_clip, "x.mp4");
    job.outputPath = ioPath(m_out.filePath("no/such/folder/x.mp4").toStdString());
    ASSERT_TRUE(m_runner->Start(job));
    EXPECT_FALSE(m_runner->IsRunning());
    EXPECT_EQ(WaitForFinish(), Outcome::Failed);
    EXPECT_EQ(m_runner->GetError().GetErrorCode(), Proc::TE_CANNOT_CREATE_OUTPUT);
}

TEST_F(ConversionJobRunnerTest, MissingWorkerFailsCleanly)
{
    ConversionJobRunner runner(m_out.filePath("no-such-worker"));
    Outcome outcome = Outcome::Succeeded;
    QEventLoop loop;
    QObject::connect(&runner, &ConversionJobRunner::Finished, [&](Outcome o) {
        outcome = o;
        loop.quit();
    });
    ASSERT_TRUE(runner.Start(Job(s_clip, "never.mp4")));
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_EQ(runner.GetError().GetErrorCode(), Proc::TE_INTERNAL_ERROR);
    EXPECT_TRUE(Files().isEmpty());
}

TEST(ConversionWorkerLine, ParsesTheProtocol)
{
    using L = ConversionWorkerLine;
    struct Case {
        const char* text;
        L::Kind kind;
        double fraction;
        int code;
        const char* codec;
        const char* rest;
    };
    const Case cases[] = {
        {"PROGRESS 0.2500 3.10 12.0", L::Progress, 0.25, 0, "", ""},
        {"PROGRESS 1.7 1 0", L::Progress, 1.0, 0, "", ""},  // clamped
        {"PROGRESS x y z", L::Unknown, 0, 0, "", "PROGRESS x y z"},
        {"WARNING two words", L::Warning, 0, 0, "", "two words"},
        {"ERROR 10 mp3 The encoder is missing", L::Error, 0, 10, "mp3", "The encoder is missing"},
        {"ERROR 22 - No space", L::Error, 0, 22, "", "No space"},
        {"ERROR", L::Unknown, 0, 0, "", "ERROR"},
        {"DONE\r", L::Done, 0, 0, "", ""},
        {"[libx264 @ 0x1] something", L::Unknown, 0, 0, "", "[libx264 @ 0x1] something"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const L line = L::Parse(c.text);
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_DOUBLE_EQ(line.fraction, c.fraction);
        EXPECT_EQ(line.code, c.code);
        EXPECT_EQ(line.codecId, c.codec);
        EXPECT_EQ(line.text, c.rest);
    }
}

TEST(ConversionOutputName, TakesTheFirstFreeName)
{
    QTemporaryDir dir;
    auto path = [&](const char* name) { return ioPath(dir.filePath(name).toStdString()); };
    auto touch = [&](const char* name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(MakeFreeOutputPath(path("name.mp4")), path("name.mp4"));
    touch("name.mp4");
    EXPECT_EQ(MakeFreeOutputPath(path("name.mp4")), path("name(1).mp4"));
    touch("name(1).mp4");
    EXPECT_EQ(MakeFreeOutputPath(path("name.mp4")), path("name(2).mp4"));
    touch("plain");
    EXPECT_EQ(MakeFreeOutputPath(path("plain")), path("plain(1)"));
    touch("my.clip.mkv");
    EXPECT_EQ(MakeFreeOutputPath(path("my.clip.mkv")), path("my.clip(1).mkv"));
    // A name already numbered by an earlier run, as a converted row shows it, goes on counting;
    // brackets that hold no plain number are part of the name.
    EXPECT_EQ(MakeFreeOutputPath(path("name(1).mp4")), path("name(2).mp4"));
    touch("name(2).mp4");
    EXPECT_EQ(MakeFreeOutputPath(path("name(1).mp4")), path("name(3).mp4"));
    EXPECT_EQ(MakeFreeOutputPath(path("name(5).mp4")), path("name(5).mp4"));
    // Names at the folder's limit of 255 bytes: the number, or an extension longer than the
    // input's, shortens the stem (never inside a character) instead of making a name no file can have.
    const std::string longStem(251, 'y');
    touch((longStem + ".mp4").c_str());
    EXPECT_EQ(MakeFreeOutputPath(path((longStem + ".mp4").c_str())), path((longStem.substr(0, 248) + "(1).mp4").c_str()));
    EXPECT_EQ(MakeFreeOutputPath(path((std::string(253, 'z') + ".mp4").c_str())),
              path((std::string(251, 'z') + ".mp4").c_str()));
    std::string wide;
    while (wide.size() < 250)
        wide += "\xc3\xbc";  // ü, two bytes
    touch((wide + ".ts").c_str());
    const std::string numbered = MakeFreeOutputPath(path((wide + ".ts").c_str())).native().filename().string();
    EXPECT_EQ(numbered, wide.substr(0, 248) + "(1).ts");  // 249 bytes of room end inside a ü
    for (const char* odd : {"take(01).mp4", "take(x).mp4", "(7).mp4", "take().mp4", "take(99999999999).mp4"}) {
        touch(odd);
        const std::string stem = QFileInfo(odd).completeBaseName().toStdString();
        EXPECT_EQ(MakeFreeOutputPath(path(odd)), path((stem + "(1).mp4").c_str())) << odd;
    }
    // An input that does not exist (yet) still counts, also spelled another way.
    EXPECT_EQ(MakeFreeOutputPath(path("in.mov"), {ioPath(dir.filePath("sub/../in.mov").toStdString())}),
              path("in(1).mov"));
    // A dangling link is taken too.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("link.mp4")));
    EXPECT_EQ(MakeFreeOutputPath(path("link.mp4")), path("link(1).mp4"));
}

TEST(ConversionOutputName, ReplacesAnExistingFileButNeverAnInputAnOutputOfTheRunOrAFolder)
{
    QTemporaryDir dir;
    auto path = [&](const QString& name) { return ioPath(dir.filePath(name).toStdString()); };
    auto touch = [&](const QString& name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch("old.mp4");
    touch("in.mp4");
    touch("old(1).mp4");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp4"));
    ASSERT_EQ(::link(dir.filePath("in.mp4").toUtf8().constData(), dir.filePath("hard.mp4").toUtf8().constData()), 0);
    ASSERT_TRUE(QFile::link(dir.filePath("in.mp4"), dir.filePath("soft.mp4")));
    ASSERT_TRUE(QFile::link(dir.filePath("old.mp4"), dir.filePath("other.mp4")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling.mp4")));
    const PathList inputs{path("in.mp4")};
    const PathList claimed{path("in.mp4"), path("planned.mp4")};
    const struct {
        QString wanted;
        PathList taken;
        QString expected;
        bool replaces;
    } cases[] = {
        {"old.mp4", inputs, "old.mp4", true},
        {"new.mp4", inputs, "new.mp4", true},          // nothing there: the plain name too
        {"other.mp4", inputs, "other.mp4", true},      // a link to a file that is no input
        {"dangling.mp4", inputs, "dangling.mp4", true},
        {"in.mp4", inputs, "in(1).mp4", false},
        {"hard.mp4", inputs, "hard(1).mp4", false},    // the same device and inode as an input
        {"soft.mp4", inputs, "soft(1).mp4", false},
        {"folder.mp4", inputs, "folder(1).mp4", false},
        {"planned.mp4", claimed, "planned(1).mp4", false},  // another output of the run: not replaced...
        {"old.mp4", {path("old.mp4")}, "old(2).mp4", false}, // ...and the free name skips existing files
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted.toStdString());
        bool replaces = !c.replaces;
        const ioPath got = MakeReplacingOutputPath(path(c.wanted), c.taken, &replaces);
        EXPECT_EQ(got, path(c.expected));
        EXPECT_EQ(replaces, c.replaces);
    }
}

} // namespace
