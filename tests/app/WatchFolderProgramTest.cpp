// The real program in watch-folder mode on a temporary folder, in a private home folder: what it
// converts and sorts, its log, a file copied slowly, a broken file, a second start while it runs,
// and a run killed in the middle of a batch and started again.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

namespace {

// One run of the tested executable as a child process. Start gives it the private home and a fresh
// stderr file; WaitFor and Output read that file from disk, so they still work after the process
// has ended. Objects given the same home share its folders, so a later start finds the settings
// and log an earlier one used.
class Program {
public:
    explicit Program(const QString& home) : m_home(home)
    {
        QDir().mkpath(home + "/runtime");
        QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A failed ASSERT leaves the test body early, and this still ends the child. After a run that
    // has already been seen to finish, Signal sends nothing.
    ~Program() { Kill(); }
    void Start(const QStringList& args)
    {
        // Starting from the system environment keeps PATH and the library settings; the entries
        // set afterwards replace the user's own folders with ones inside the private home.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home);
        env.insert("XDG_CONFIG_HOME", m_home + "/.config");
        env.insert("XDG_DATA_HOME", m_home + "/.local/share");
        env.insert("XDG_CACHE_HOME", m_home + "/.cache");
        env.insert("XDG_RUNTIME_DIR", m_home + "/runtime");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(env);
        // Written to a file: a pipe nobody reads for a while would fill up and stop the program.
        static int runs = 0;
        // The counter is shared by the whole test process, so two programs in one home, as in the
        // second-start checks, write to separate files: the first run gets stderr-1.txt, the next
        // stderr-2.txt.
        m_errorFile = QString("%1/stderr-%2.txt").arg(m_home).arg(++runs);
        m_process.setStandardErrorFile(m_errorFile);
        m_process.start(REELSMITH_PROGRAM, args);
        ASSERT_TRUE(m_process.waitForStarted());
    }
    // Reads stderr until the text appears or the program ends (bounded, not timed).
    bool WaitFor(const QByteArray& text)
    {
        // 480 rounds of 250 ms give up after about two minutes. The whole file is read again in
        // each round, so text split over two writes is still found.
        for (int i = 0; i < 480 && !Output().contains(text); ++i) {
            if (m_process.state() == QProcess::NotRunning)
                break;
            QThread::msleep(250);
        }
        // Read once more, since the text may have been written between the last look and the end
        // of the loop.
        return Output().contains(text);
    }
    QByteArray Output() const
    {
        QFile file(m_errorFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Signal(int signal)
    {
        // QProcess reports process id 0 when nothing runs, and kill with 0 would signal the test's
        // own process group; hence the check first.
        if (m_process.state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(m_process.processId()), signal);
        m_process.waitForFinished(60000);
    }
    void Kill() { Signal(SIGKILL); }
    bool Running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QString m_home;
    QProcess m_process;
    QString m_errorFile;
};

bool WaitUntil(const std::function<bool()>& condition, int seconds = 240)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < seconds * 1000)
        QThread::msleep(100);
    // The condition is asked once more after the deadline, so a result that arrives during the
    // last 100 ms sleep still counts.
    return condition();
}

bool MakeClip(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                            "testsrc2=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                            "sine=frequency=440:duration=1", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac",
                            "-pix_fmt", "yuv420p", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

double Duration(const QString& path)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", path});
    probe.waitForFinished(60000);
    return probe.readAllStandardOutput().trimmed().toDouble();
}

QStringList Files(const QString& folder)
{
    QStringList names;
    // Hidden files are listed too, so a leftover temporary file with a leading dot would spoil the
    // comparisons. A missing folder gives an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

QStringList LogMessages(const QString& home)
{
    QFile file(home + "/.local/share/Brenic/Reelsmith/Log.txt");
    QStringList messages;
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    for (const QString& line : QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        // The middle field of three is dropped, so the tests compare just the first and the last,
        // joined by a space. A line with another number of fields is kept and marked, so that a
        // test can look for it.
        messages << (fields.size() == 3 ? fields[0] + " " + fields[2] : "malformed: " + line);
    }
    return messages;
}

class WatchFolderProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        root = home.path() + "/watched folder";
        QDir().mkpath(root);
        QDir().mkpath(home.path() + "/.config/Brenic");
        QFile settings(home.path() + "/.config/Brenic/Reelsmith.ini");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QString("[General]\nwatchFolderDirectory=%1\n").arg(root).toUtf8());
        settings.close();
        clip = home.path() + "/clip.mp4";
        ASSERT_TRUE(MakeClip(clip));
    }
    // A copy put in place whole (written beside, then renamed).
    void Drop(const QString& relative)
    {
        const QString target = root + "/" + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // The part file lies outside the watched folder but in the same temporary directory, so
        // the rename is a plain move and the target appears complete. The rename also frees the
        // name, which QFile::copy would otherwise refuse to overwrite on the next Drop.
        ASSERT_TRUE(QFile::copy(clip, home.path() + "/part"));
        ASSERT_TRUE(QFile::rename(home.path() + "/part", target));
    }
    bool Exists(const QString& relative) const { return QFileInfo::exists(root + "/" + relative); }

    // Outlives the Program objects, which are locals of the test bodies, so the children are ended
    // before the folder is removed.
    QTemporaryDir home;
    QString root;
    QString clip;
};

} // namespace

TEST_F(WatchFolderProgramTest, ConvertsSortsAndLogsWhatArrivesAndASecondStartReachesTheRunningOne)
{
    Drop("a/b/clip.mp4");
    {
        QFile broken(root + "/broken.mp4");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a video at all");
    }
    Program program(home.path());
    program.Start({"--watch-folder"});
    ASSERT_TRUE(program.WaitFor("Switching state of Watch folder to1")) << program.Output().toStdString();

    // Copied slowly: written in pieces over two seconds.
    QFile source(clip);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QDir().mkpath(root + "/slow");
    {
        QFile slow(root + "/slow/slow.mp4");
        ASSERT_TRUE(slow.open(QIODevice::WriteOnly));
        for (int i = 0; i < 20; ++i) {
            // Piece i runs from i*size/20 to (i+1)*size/20, so rounding loses nothing: 101 bytes
            // give nineteen pieces of 5 and a last one of 6.
            slow.write(bytes.mid(i * bytes.size() / 20, (i + 1) * bytes.size() / 20 - i * bytes.size() / 20));
            // Without the flush QFile could hold small pieces back, and the file would not grow
            // step by step on disk.
            slow.flush();
            QThread::msleep(100);
        }
    }

    ASSERT_TRUE(WaitUntil([&] {
        return Exists("Original files/a/b/clip.mp4") && Exists("Failed/broken.mp4") && Exists("Original files/slow/slow.mp4");
    })) << Files(root).join("\n").toStdString();
    EXPECT_EQ("a/b/clip.mp4\nslow/slow.mp4", Files(root + "/Converted").join("\n").toStdString());
    EXPECT_NEAR(1.0, Duration(root + "/Converted/a/b/clip.mp4"), 0.1);
    EXPECT_NEAR(1.0, Duration(root + "/Converted/slow/slow.mp4"), 0.1);
    EXPECT_FALSE(Exists("a")) << "emptied folders are removed";

    const QStringList log = LogMessages(home.path());
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ("Info Watch Folder started. Path is " + root, log.first());
    // Exactly one of each is expected: a file converted twice would show as a repeated line, and
    // one passed over as a missing line.
    for (const QString& line : {QString("Success Conversion is completed: clip.mp4"),
                                QString("Info Original file is moved after conversion. clip.mp4"),
                                QString("Success Conversion is completed: slow.mp4"),
                                QString("Error Conversion is failed: broken.mp4")})
        EXPECT_EQ(1, log.count(line)) << line.toStdString() << "\n" << log.join("\n").toStdString();
    EXPECT_FALSE(log.join("\n").contains("malformed"));

    // A second start in watch-folder mode says it already runs and sets up nothing of its own.
    {
        Program second(home.path());
        second.Start({"--watch-folder"});
        EXPECT_TRUE(second.WaitFor("Watch Folder is already running")) << second.Output().toStdString();
        EXPECT_FALSE(second.Output().contains("Watch Folder initialization"));
    }
    // A plain start reaches the running one, which comes forward.
    {
        Program third(home.path());
        third.Start({});
        EXPECT_TRUE(third.WaitFor("Watch Folder is already running")) << third.Output().toStdString();
        EXPECT_TRUE(program.WaitFor("A later start asked the running program to come forward"));
        EXPECT_FALSE(third.Output().contains("Watch Folder initialization"));
    }
    EXPECT_TRUE(program.Running());
    program.Signal(SIGTERM);
    EXPECT_TRUE(program.Output().contains("Terminating...")) << program.Output().toStdString();
}

TEST_F(WatchFolderProgramTest, AnOriginalThatCannotBeSortedDoesNotKeepATerminationSignalFromEndingTheProgram)
{
    // A file where the originals' folder belongs: the converted original cannot be moved there.
    {
        QFile blocker(root + "/Original files");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Drop("clip.mp4");
    Program program(home.path());
    program.Start({"--watch-folder"});
    ASSERT_TRUE(program.WaitFor("The watch folder could not move or delete"))
        << program.Output().right(4000).toStdString();
    EXPECT_TRUE(Exists("Converted/clip.mp4"));
    EXPECT_TRUE(Exists("clip.mp4")) << "the original stays where it was";
    program.Signal(SIGTERM);
    // Signal has already waited up to a minute, so a program still running here did not end on
    // SIGTERM in that time.
    EXPECT_FALSE(program.Running()) << program.Output().right(4000).toStdString();
    EXPECT_TRUE(program.Output().contains("Terminating...")) << program.Output().right(4000).toStdString();
}

TEST_F(WatchFolderProgramTest, KilledInTheMiddleOfABatchItFinishesEveryFileOnceWhenStartedAgain)
{
    const int count = 50;
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Two digits with a leading zero make the sorted order of Files equal the order made here;
        // without the zero clip-10 would come before clip-2.
        names << QString("clip-%1.mp4").arg(i, 2, 10, QChar('0'));
        Drop("batch/" + names.last());
    }
    const auto originals = [&] { return Files(root + "/Original files/batch"); };
    const auto waiting = [&] { return Files(root + "/batch"); };
    {
        Program program(home.path());
        program.Start({"--watch-folder"});
        // Three sorted originals out of 50 show that work is under way with much of it left. The
        // SIGKILL that follows cannot be caught, so the program gets no chance to tidy up.
        ASSERT_TRUE(WaitUntil([&] { return originals().size() >= 3; })) << program.Output().right(4000).toStdString();
        program.Kill();
    }
    // Nothing is lost: every file is still waiting or already sorted, and the batch was cut short.
    QStringList all = waiting() + originals();
    // A file found in both places would appear twice and one found in neither would be absent, so
    // the joined lists differ in both cases.
    all.sort();
    EXPECT_EQ(names.join(",").toStdString(), all.join(",").toStdString());
    ASSERT_LT(originals().size(), count) << "the batch ended before the program was killed";

    Program again(home.path());
    again.Start({"--watch-folder"});
    ASSERT_TRUE(WaitUntil([&] { return originals().size() == count && waiting().isEmpty(); }, 400))
        << Files(root).join("\n").toStdString() << "\n--- the restarted program said:\n"
        << again.Output().right(20000).toStdString();
    // Every file converted exactly once: one output each, under its own name, none failed.
    EXPECT_EQ(names, originals());
    // Files lists hidden names and subfolders too, so a partial output left in this folder by the
    // killed run, or a second copy under another name, would show here.
    QStringList outputs = Files(root + "/Converted/batch");
    EXPECT_EQ(names.join(",").toStdString(), outputs.join(",").toStdString());
    for (const QString& name : outputs)
        EXPECT_GT(QFileInfo(root + "/Converted/batch/" + name).size(), 1000) << name.toStdString();
    EXPECT_FALSE(Exists("Failed"));
    again.Signal(SIGTERM);
}
