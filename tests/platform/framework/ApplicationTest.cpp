/*
 * Runs the application object through clearing of temporary files, quitting, tracking consent and
 * customized links. Each test builds its own Application on the stack, because Qt allows one
 * application object at a time, and then hands it the settings store or customization it needs.
 * The tracker is reached through a static factory, so its presence reflects what the application
 * did with the last product store it was given.
 */
#include "framework/Application.h"

#include "TestEnvironment.h"
#include "core/AppLocations.h"
#include "framework/CustomizationManager.h"
#include "framework/ISettingsManager.h"
#include "framework/SettingsManager.h"
#include "tracking/ApplicationTrackerFactory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/time.h>

using namespace Brenic;
using namespace Brenic::App;

namespace {

// Qt keeps references to argc and argv for the life of the application object, so they live at
// file scope and in writable memory.
int g_argc = 1;
char g_arg0[] = "ApplicationTest";
char* g_argv[] = {g_arg0, nullptr};

// Creates a one-byte file whose modification time lies daysOld days back.
void Touch(const QString& path, int daysOld)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QDateTime t = QDateTime::currentDateTime().addDays(-daysOld);
    // The time is set after the written data is flushed by close, since a later write would move
    // it back to now. Reopening with ReadWrite keeps the content.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

TEST(ApplicationTest, OldTemporaryFilesGoAndNothingOutsideTheFolderIsReached)
{
    Application app(g_argc, g_argv);
    const QString temp = Core::AppLocations::GetLocations().tempDirectory.ToQString();
    const QString outside = Brenic::Test::TestHome() + "/outside";
    QDir().mkpath(temp + "/sub");
    QDir().mkpath(outside);
    Touch(temp + "/old.tmp", 10);
    Touch(temp + "/sub/old.tmp", 10);
    Touch(temp + "/new.tmp", 0);
    Touch(outside + "/old-target", 10);
    // The old target can be reached in two ways, through a link to the file and through a linked
    // folder. It is 10 days old, so following either link while deleting would remove it.
    QFile::link(outside + "/old-target", temp + "/link-to-outside");
    QFile::link(outside, temp + "/dirlink");

    // The expectations hold only while the expiry limit lies between the two ages used here, 0 and
    // 10 days.
    app.ClearApplicationTemporaryFiles(Application::DAYS_TO_FILE_EXPIRE);

    EXPECT_FALSE(QFile::exists(temp + "/old.tmp"));
    EXPECT_FALSE(QFile::exists(temp + "/sub/old.tmp"));
    EXPECT_TRUE(QFile::exists(temp + "/new.tmp"));
    EXPECT_TRUE(QFile::exists(outside + "/old-target"));
}

TEST(ApplicationTest, QuittingIsReportedAndEndsTheEventLoop)
{
    Application app(g_argc, g_argv);
    EXPECT_FALSE(app.IsQuitting());
    // Quitting has to happen inside the running loop, as a quit requested before exec has no
    // effect on it. The zero timer fires once exec has started.
    QTimer::singleShot(0, &app, [&app] { EXPECT_TRUE(app.TryToQuit()); });
    EXPECT_EQ(0, app.exec());
    EXPECT_TRUE(app.IsQuitting());
}

TEST(ApplicationTest, TheTrackerExistsOnlyWithTheUsersConsent)
{
    Application app(g_argc, g_argv);
    EXPECT_EQ(nullptr, Tracking::ApplicationTrackerFactory::GetApplicationTracker()) << "no product store yet";

    auto product = std::make_shared<SettingsManager>("ConsentStore", "Brenic", false);
    // A missing key means nobody was asked, which is a different state from a stored false, so any
    // value an earlier run left in the store is removed first.
    product->Remove(ISettingsManager::KEY_STATISTICS);
    app.SetProductSettingsManager(product);
    EXPECT_EQ(nullptr, Tracking::ApplicationTrackerFactory::GetApplicationTracker()) << "nobody was asked yet";
    product->SetBool(ISettingsManager::KEY_STATISTICS, false);
    app.SetProductSettingsManager(product);
    EXPECT_EQ(nullptr, Tracking::ApplicationTrackerFactory::GetApplicationTracker());
    product->SetBool(ISettingsManager::KEY_STATISTICS, true);
    EXPECT_EQ(nullptr, Tracking::ApplicationTrackerFactory::GetApplicationTracker()) << "consent counts from the next start";

    // Handing the store over again is what reads the consent. Granting it alone creates no
    // tracker, while withdrawing it takes effect without this step.
    app.SetProductSettingsManager(product); // the next start
    EXPECT_NE(nullptr, Tracking::ApplicationTrackerFactory::GetApplicationTracker());
    product->SetBool(ISettingsManager::KEY_STATISTICS, false);
    EXPECT_EQ(nullptr, Tracking::ApplicationTrackerFactory::GetApplicationTracker()) << "withdrawal counts at once";
}

TEST(ApplicationTest, LinksComeFromTheCustomization)
{
    Application app(g_argc, g_argv);
    EXPECT_EQ(QString(), app.GetUrl(static_cast<URLKeys>(61)));
    const QString ini = Brenic::Test::TestHome() + "/links.ini";
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The settings name is there because a file without it makes the CustomizationManager
    // constructor throw.
    f.write("[Settings]\nApplicationSettingsName=A\n[Product]\nName=P\n[Links]\n61=https://example.org/u\n");
    f.close();
    app.SetCustomizationManager(std::make_shared<CustomizationManager>(ini.toStdString()));
    EXPECT_EQ("https://example.org/u", app.GetUrl(static_cast<URLKeys>(61)));
    EXPECT_EQ(QString(), app.GetUrl(static_cast<URLKeys>(62)));
}

} // namespace
