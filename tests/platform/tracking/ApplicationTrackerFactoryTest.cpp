/*
 * Checks when the factory hands out a tracker and what that tracker writes to disk. The tests pass
 * Configure a consent callback and a file path in a temporary directory, then ask
 * GetApplicationTracker, where null stands for "do not track". The configuration is static and
 * would outlive a test, so the fixture resets it after each one.
 */
#include "tracking/ApplicationTrackerFactory.h"
#include "tracking/LocalApplicationTracker.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Brenic::Tracking;

namespace {

class ApplicationTrackerFactoryTest : public ::testing::Test {
protected:
    void TearDown() override { ApplicationTrackerFactory::Reset(); }
    QTemporaryDir dir;
    std::string File() const { return (dir.path() + "/events.jsonl").toStdString(); }
};

TEST_F(ApplicationTrackerFactoryTest, NoTrackerWithoutAnAnswer)
{
    // Nothing is configured here, an empty callback follows, then one that throws: all three must
    // give null, and the exception must not reach the caller.
    EXPECT_EQ(nullptr, ApplicationTrackerFactory::GetApplicationTracker());
    ApplicationTrackerFactory::Configure(nullptr, File());
    EXPECT_EQ(nullptr, ApplicationTrackerFactory::GetApplicationTracker());
    ApplicationTrackerFactory::Configure([]() -> bool { throw std::runtime_error("store unreadable"); }, File());
    EXPECT_EQ(nullptr, ApplicationTrackerFactory::GetApplicationTracker());
}

TEST_F(ApplicationTrackerFactoryTest, ConsentTable)
{
    // Consent has to hold both when Configure runs and when the tracker is asked for: in {false,
    // true} the later yes comes too late, in {true, false} the earlier one no longer counts.
    const struct {
        bool atStart;
        bool now;
        bool tracker;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        bool consent = c.atStart;
        // The callback captures the local by reference, so the assignment after Configure changes
        // what the factory reads next.
        ApplicationTrackerFactory::Configure([&consent] { return consent; }, File());
        consent = c.now;
        EXPECT_EQ(c.tracker, ApplicationTrackerFactory::GetApplicationTracker() != nullptr)
            << "at start " << c.atStart << ", now " << c.now;
    }
}

TEST_F(ApplicationTrackerFactoryTest, EventsAreAppendedAsJsonLines)
{
    ApplicationTrackerFactory::Configure([] { return true; }, File());
    auto tracker = ApplicationTrackerFactory::GetApplicationTracker();
    ASSERT_NE(nullptr, tracker);
    tracker->TrackEvent("APP_START", {{"platform", "linux"}});
    // The newline in the description must be escaped in the file, or the split below would find
    // three lines instead of two.
    tracker->ReportError("MAIN_STD_EXCEPTION", "bad \"thing\"\nhappened");

    QFile f(QString::fromStdString(File()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(2, lines.size());
    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ("APP_START", first.value("event").toString());
    EXPECT_EQ("linux", first.value("parameters").toObject().value("platform").toString());
    const QJsonObject second = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ("MAIN_STD_EXCEPTION", second.value("event").toString());
    EXPECT_EQ("bad \"thing\"\nhappened", second.value("description").toString());
}

} // namespace
