// A helper program run as a child: its two output streams, its end, a program that cannot start,
// and a parent killed while it starts children, which must leave no copy of itself behind holding
// the parent's files (the next start would take the parent's locks for taken).
#include "core/ChildProcess.h"

#include "support/CoreApp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using Brenic::Core::ChildProcess;

namespace {

struct Ended {
    bool seen = false;
    int code = -1;
    bool crashed = false;
};

// Runs the event loop until the child ends (bounded: a hung child fails the test, not the suite).
Ended RunToEnd(ChildProcess& child, QByteArray* out = nullptr, QByteArray* err = nullptr)
{
    Ended ended;
    QEventLoop loop;
    QObject::connect(&child, &ChildProcess::ReadyReadStandardOutput, [&] {
        if (out)
            *out += child.ReadAllStandardOutput();
    });
    QObject::connect(&child, &ChildProcess::ReadyReadStandardError, [&] {
        if (err)
            *err += child.ReadAllStandardError();
    });
    QObject::connect(&child, &ChildProcess::Finished, [&](int code, bool crashed) {
        ended = {true, code, crashed};
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return ended;
}

} // namespace

TEST(ChildProcess, ReadsBothStreamsAndTellsHowTheProgramEnded)
{
    Brenic::Test::CoreApp();
    struct Case {
        const char* script;
        QByteArray out;
        QByteArray err;
        int code;
        bool crashed;
    };
    const Case cases[] = {
        {"echo one; echo two >&2; echo three; exit 3", "one\nthree\n", "two\n", 3, false},
        {"exit 0", "", "", 0, false},
        // Ended by a signal: its number, and told as a crash.
        {"echo before; kill -9 $$", "before\n", "", SIGKILL, true},
        // More than a pipe holds, written before the end: all of it arrives.
        {"head -c 300000 /dev/zero", QByteArray(300000, '\0'), "", 0, false},
        // Standard input reads nothing.
        {"cat; echo done", "done\n", "", 0, false},
    };
    for (const Case& c : cases) {
        ChildProcess child;
        QString error;
        ASSERT_TRUE(child.Start("/bin/sh", {"-c", c.script}, &error)) << error.toStdString();
        EXPECT_TRUE(child.IsRunning());
        EXPECT_GT(child.ProcessId(), 0);
        QByteArray out, err;
        const Ended ended = RunToEnd(child, &out, &err);
        ASSERT_TRUE(ended.seen) << c.script;
        EXPECT_EQ(ended.code, c.code) << c.script;
        EXPECT_EQ(ended.crashed, c.crashed) << c.script;
        EXPECT_EQ(out, c.out) << c.script;
        EXPECT_EQ(err, c.err) << c.script;
        EXPECT_FALSE(child.IsRunning());
    }
}

TEST(ChildProcess, WaitingReadsTheOutputAndAStoppedChildCanBeEnded)
{
    Brenic::Test::CoreApp();
    ChildProcess child;
    ASSERT_TRUE(child.Start("/bin/sh", {"-c", "head -c 200000 /dev/zero; exit 5"}));
    QSignalSpy finished(&child, &ChildProcess::Finished);
    // Without the event loop: the output is read while waiting, so the child never blocks on a
    // full pipe.
    ASSERT_TRUE(child.WaitForFinished(120000));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 5);
    EXPECT_EQ(child.ReadAllStandardOutput().size(), 200000);

    ChildProcess sleeper;
    ASSERT_TRUE(sleeper.Start("/bin/sleep", {"600"}));
    ASSERT_EQ(::kill(sleeper.ProcessId(), SIGSTOP), 0);
    EXPECT_FALSE(sleeper.WaitForFinished(50));
    sleeper.Kill();
    QSignalSpy ended(&sleeper, &ChildProcess::Finished);
    ASSERT_TRUE(sleeper.WaitForFinished(120000));
    ASSERT_EQ(ended.count(), 1);
    EXPECT_TRUE(ended.at(0).at(1).toBool());
}

TEST(ChildProcess, AProgramThatCannotStartIsRefusedWithItsReason)
{
    Brenic::Test::CoreApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notExecutable = dir.filePath("plain.txt");
    ::close(::open(notExecutable.toLocal8Bit().constData(), O_CREAT | O_WRONLY, 0600));
    for (const QString& program : {dir.filePath("missing"), notExecutable, dir.path()}) {
        ChildProcess child;
        QString error;
        EXPECT_FALSE(child.Start(program, {}, &error)) << program.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(child.IsRunning());
    }
}

TEST(ChildProcess, AParentKilledWhileStartingChildrenLeavesNothingHoldingItsFiles)
{
    Brenic::Test::CoreApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray marker = dir.filePath("application.lock").toLocal8Bit();
    // Each round a process that holds a lock, as the application holds its own, starts children
    // as fast as it can and is killed at some point of that; afterwards the lock must be free.
    for (int round = 0; round < 30; ++round) {
        const pid_t starter = ::fork();
        ASSERT_GE(starter, 0);
        if (starter == 0) {
            const int fd = ::open(marker.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(2);
            for (;;) {
                ChildProcess child;
                if (child.Start("/bin/true", {}))
                    child.WaitForFinished(10000);
            }
        }
        // Killed at varied points of its loop, from at once to a few dozen starts in.
        ::usleep(useconds_t((round % 10) * 3000));
        ::kill(starter, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(starter, &status, 0), starter);
        const int probe = ::open(marker.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        ASSERT_GE(probe, 0);
        // The process is gone and reaped: a child it was starting may still hold its files until
        // that child runs its program (a moment), never for good.
        bool free = false;
        for (int wait = 0; wait < 3000 && !free; ++wait) {
            free = ::flock(probe, LOCK_EX | LOCK_NB) == 0;
            if (!free)
                ::usleep(10000);
        }
        EXPECT_TRUE(free) << "round " << round << ": a copy of the killed process holds its lock";
        ::close(probe);
        if (!free)
            break;
    }
}
