// What a killed application leaves: its workers end with it (also a paused one, which would
// otherwise stay stopped for ever), a worker whose parent is already gone does not start, and the
// next start removes the unfinished outputs and job folders that the journal names, and nothing else.
#include "../conversion/ConversionTestSupport.h"

#include "engine/ConversionJournal.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Brenic;
using namespace ConversionTest;
namespace fs = std::filesystem;

namespace {

// Every process whose parent is pid.
std::vector<pid_t> ChildrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        if (parent == pid)
            children.push_back(pid_t(std::stol(name)));
    }
    return children;
}

std::string ExecutableOf(pid_t pid)
{
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename().string();
}

// Names in the folder that start with the prefix.
std::vector<std::string> Named(const QString& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder.toStdString(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}

// Waits until the process ends (it need not be our child); false when it still runs after a
// safety limit that only a fault reaches.
bool WaitForEnd(int pidfd)
{
    pollfd p{pidfd, POLLIN, 0};
    int rc;
    do
        rc = ::poll(&p, 1, 30000);
    while (rc < 0 && errno == EINTR);
    return rc == 1;
}

class OrphanedWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : {"journal", "out", "tmp"})
            ASSERT_TRUE(QDir().mkpath(dir.filePath(sub)));
    }
    QProcess* StartSide(const QStringList& args)
    {
        auto* side = new QProcess();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", dir.filePath("tmp"));  // where the job folders go
        side->setProcessEnvironment(env);
        side->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        side->start(CONVERSION_SIDE_PATH, QStringList{dir.filePath("journal")} + args);
        return side;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(OrphanedWorkerTest, KilledApplicationLeavesNoWorkerAndTheNextStartRemovesItsLeftovers)
{
    const std::string clip = MakeClip(dir.filePath("clip.mkv"), "640x480", 10.0);
    // Not named by any journal: they stay, although they look like ours.
    const QString foreignOutput = dir.filePath("out/.other.part-zz.mp4");
    const QString foreignFolder = dir.filePath("tmp/reelsmith-job-foreign");
    ASSERT_TRUE(QDir().mkpath(foreignFolder));
    std::ofstream(foreignOutput.toStdString()) << "kept";
    std::ofstream(dir.filePath("out/keep.txt").toStdString()) << "kept";

    std::unique_ptr<QProcess> side(StartSide({QString::fromStdString(clip), dir.filePath("out")}));
    ASSERT_TRUE(side->waitForStarted());
    std::string said;
    while (said.find("paused\n") == std::string::npos && side->state() == QProcess::Running)
        if (side->waitForReadyRead(60000))
            said += side->readAllStandardOutput().toStdString();
    ASSERT_NE(said.find("paused\n"), std::string::npos) << said;

    const pid_t sidePid = pid_t(side->processId());
    std::vector<int> children;
    bool sawWorker = false;
    for (pid_t child : ChildrenOf(sidePid)) {
        sawWorker = sawWorker || ExecutableOf(child) == "reelsmith-convert";
        const int fd = int(::syscall(SYS_pidfd_open, child, 0));
        ASSERT_GE(fd, 0) << std::strerror(errno);
        children.push_back(fd);
    }
    ASSERT_TRUE(sawWorker);
    EXPECT_EQ(Named(dir.filePath("out"), ".clip.part").size(), 1u);
    EXPECT_EQ(Named(dir.filePath("tmp"), "reelsmith-job-").size(), 2u);  // its own and the foreign one

    side->kill();
    ASSERT_TRUE(side->waitForFinished());
    for (int fd : children) {
        EXPECT_TRUE(WaitForEnd(fd)) << "a child of the killed application still runs";
        ::close(fd);
    }
    // The kill left the unfinished output and the job folder behind.
    EXPECT_EQ(Named(dir.filePath("out"), ".clip.part").size(), 1u);
    EXPECT_EQ(Named(dir.filePath("tmp"), "reelsmith-job-").size(), 2u);

    std::unique_ptr<QProcess> next(StartSide({}));
    ASSERT_TRUE(next->waitForFinished());
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_TRUE(Named(dir.filePath("out"), ".clip.part").empty());
    EXPECT_EQ(Named(dir.filePath("tmp"), "reelsmith-job-"), std::vector<std::string>{"reelsmith-job-foreign"});
    EXPECT_TRUE(QFile::exists(foreignOutput));
    EXPECT_TRUE(QFile::exists(dir.filePath("out/keep.txt")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(clip)));
    // A clean end removes the journal of that run as well.
    EXPECT_TRUE(QDir(dir.filePath("journal")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(OrphanedWorkerTest, AWorkerWhoseParentIsAlreadyGoneDoesNotStart)
{
    const std::string clip = MakeClip(dir.filePath("clip.mkv"));
    Media::ConversionJob job;
    job.inputs.push_back(Input(clip));
    job.outputPath = ioPath(dir.filePath("out/clip.mp4").toStdString());
    job.temporaryOutputPath = ioPath(dir.filePath("out/.clip.part-x.mp4").toStdString());
    job.settings = Mp4Settings();
    const QString jobFile = dir.filePath("job.json");
    job.SaveToFile(ioPath(jobFile.toStdString()));

    // A parent that is not this worker's parent: the one it expected has gone meanwhile.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);

    QProcess worker;
    worker.start(REELSMITH_CONVERT_PATH, {"--parent-pid", QString::number(gone), jobFile});
    ASSERT_TRUE(worker.waitForFinished());
    EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(worker.exitCode(), 2);
    EXPECT_NE(worker.readAllStandardOutput().indexOf("gone"), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath("out/.clip.part-x.mp4")));
    EXPECT_FALSE(QFile::exists(dir.filePath("out/clip.mp4")));

    // With its real parent the same job converts.
    QProcess again;
    again.start(REELSMITH_CONVERT_PATH, {"--parent-pid", QString::number(::getpid()), jobFile});
    ASSERT_TRUE(again.waitForFinished(540000));
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardOutput().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("out/.clip.part-x.mp4")));
}
