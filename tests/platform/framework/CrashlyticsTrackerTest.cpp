#include "framework/CrashlyticsTracker.h"

#include "TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <csignal>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

QString Folder() { return Brenic::Test::TestHome() + "/crashes"; }

TEST(CrashlyticsTrackerDeathTest, ACrashLeavesAReportThatTheNextStartSees)
{
    ::testing::FLAGS_gtest_death_test_style = "fast"; // the child must share this process's folders
    const std::string folder = Folder().toStdString();
    EXPECT_EXIT(
        {
            CrashlyticsTracker::Initialize(folder);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    // The next start, in this process.
    CrashlyticsTracker::Initialize(folder);
    EXPECT_TRUE(CrashlyticsTracker::HasUnreportedCrash());
    const QStringList reports = QDir(Folder()).entryList({"crash-*.log"}, QDir::Files);
    ASSERT_EQ(1, reports.size());
    QFile report(Folder() + "/" + reports.first());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("SIGSEGV"));
    // The crashed run is named by its own session id, not this one's.
    const std::vector<std::string> crashed = CrashlyticsTracker::GetCrashedSessions();
    ASSERT_EQ(1u, crashed.size());
    EXPECT_EQ(36u, crashed.front().size()) << crashed.front();
    EXPECT_NE(CrashlyticsTracker::GetSessionId(), crashed.front());

    CrashlyticsTracker::MarkCrashesReported();
    EXPECT_FALSE(CrashlyticsTracker::HasUnreportedCrash());
}

// The files of the current run are rewritten in place: what an older run left there, longer than
// what this run writes, must not survive past it.
TEST(CrashlyticsTrackerDeathTest, LongerFilesOfAnOlderRunAreCutToThisRunsContent)
{
    ::testing::FLAGS_gtest_death_test_style = "fast";
    const QString dir = Folder() + "-rewrite";
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile session(dir + "/current-run.sid");
    ASSERT_TRUE(session.open(QIODevice::WriteOnly));
    session.write(QByteArray(200, 'x'));
    session.close();
    EXPECT_EXIT(
        {
            CrashlyticsTracker::Initialize(dir.toStdString());
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    // The crash report holds the crash alone, and the session file the crashed run's id alone.
    session.setFileName(dir + "/current-run.sid");
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    const QByteArray id = session.readAll();
    EXPECT_EQ(36, id.size()) << id.constData();
    EXPECT_FALSE(id.contains('x'));
    session.close();
    QFile report(dir + "/current-run.log");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_TRUE(text.contains("SIGSEGV"));
    report.close();

    // A report that could not be kept aside (its name is taken by a folder) is not written into.
    ASSERT_TRUE(report.open(QIODevice::WriteOnly | QIODevice::Append));
    report.write(QByteArray(5000, 'r'));
    report.close();
    EXPECT_EXIT(
        {
            QFile(dir + "/current-run.log").setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)),
                                                        QFileDevice::FileModificationTime);
            QDir().mkpath(dir + "/crash-20010203-040506.log/blocker");
            CrashlyticsTracker::Initialize(dir.toStdString());
            QFile left(dir + "/current-run.log");
            _exit(left.size() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
