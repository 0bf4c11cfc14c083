#include "framework/CrashlyticsTracker.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <csignal>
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

} // namespace
