/*
 * Runs the settings store against real files: values written through one store object are read
 * back through a second of the same name, which plays the part of a program restart. An observer
 * that records its notices lets the tests count and inspect changes. The damage and permission
 * tests take the file's path from the concrete class, alter the file with QFile behind the store's
 * back, then look for an exception or a logged error. Each test that opens a store uses a name of
 * its own, so no stored value passes from one test to another.
 */
#include "framework/SettingsManager.h"

#include "core/Exception.h"
#include "support/LogCapture.h"
#include "support/Unprivileged.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Brenic::App;

namespace {

// An invalid QVariant on either side means "no value": a first write has an invalid oldValue, a
// removal an invalid newValue.
struct Change {
    std::string key;
    QVariant oldValue;
    QVariant newValue;
};

class RecordingObserver : public ISettingsObserver {
public:
    void OnSettingChanged(const std::string& key, const QVariant& oldValue, const QVariant& newValue) override
    {
        changes.push_back({key, oldValue, newValue});
    }
    std::vector<Change> changes;
};

// Returns the interface; tests that need the file's path cast down with static_cast, which holds
// because only a SettingsManager is made here.
std::unique_ptr<ISettingsManager> OpenStore(const char* name)
{
    return std::make_unique<SettingsManager>(name, "Brenic", false);
}

TEST(SettingsManagerTest, ValuesSurviveARestart)
{
    {
        // The inner scope destroys this store before the next one opens, so the values below
        // cannot come from the object that wrote them.
        auto store = OpenStore("RestartStore");
        store->SetBool("flag", true);
        store->SetInt("count", -42);
        store->SetDouble("ratio", 0.25);
        store->SetString("name", "Größe \xe2\x9c\x93");
        // The length must be given: the literal starts with a zero byte, where a plain C string
        // would end.
        store->SetByteArray("blob", QByteArray("\x00\x01\xff", 3));
    }
    auto store = OpenStore("RestartStore");
    EXPECT_TRUE(store->GetBool("flag", false));
    EXPECT_EQ(-42, store->GetInt("count", 0));
    EXPECT_DOUBLE_EQ(0.25, store->GetDouble("ratio", 0));
    EXPECT_EQ("Größe \xe2\x9c\x93", store->GetString("name", ""));
    EXPECT_EQ(QByteArray("\x00\x01\xff", 3), store->GetByteArray("blob", QByteArray()));
}

TEST(SettingsManagerTest, MissingKeysGiveTheDefaults)
{
    auto store = OpenStore("DefaultsStore");
    EXPECT_FALSE(store->Contains("absent"));
    // The defaults differ from the zero value of their type, so a getter that merely returned zero
    // or an empty value would fail.
    EXPECT_TRUE(store->GetBool("absent", true));
    EXPECT_EQ(7, store->GetInt("absent", 7));
    EXPECT_DOUBLE_EQ(1.5, store->GetDouble("absent", 1.5));
    EXPECT_EQ("def", store->GetString("absent", "def"));
    EXPECT_EQ(QByteArray("x"), store->GetByteArray("absent", QByteArray("x")));
    // An empty text is a stored value, not a missing one.
    store->SetString("empty", "");
    EXPECT_EQ("", store->GetString("empty", "def"));
}

TEST(SettingsManagerTest, ObserversAreToldOncePerChangeWithOldAndNewValue)
{
    auto store = OpenStore("ObservedStore");
    RecordingObserver observer;
    store->RegisterObserver(&observer);
    store->RegisterObserver(&observer); // a second registration is no second observer

    store->SetInt("level", 1);
    store->SetInt("level", 1); // same value: no change
    store->SetInt("level", 2);
    store->Remove("level");
    store->Remove("level"); // nothing left to remove

    // Five calls give three notices: nothing to 1, 1 to 2, 2 to nothing. Told twice for its double
    // registration, the observer would hold six. ASSERT, because the indexing below needs three
    // entries.
    ASSERT_EQ(3u, observer.changes.size());
    EXPECT_EQ("level", observer.changes[0].key);
    EXPECT_FALSE(observer.changes[0].oldValue.isValid());
    EXPECT_EQ(1, observer.changes[0].newValue.toInt());
    EXPECT_EQ(1, observer.changes[1].oldValue.toInt());
    EXPECT_EQ(2, observer.changes[1].newValue.toInt());
    EXPECT_EQ(2, observer.changes[2].oldValue.toInt());
    EXPECT_FALSE(observer.changes[2].newValue.isValid());

    // "level" was removed above, so setting it to 3 is a real change that a registered observer
    // would be told of.
    store->UnregisterObserver(&observer);
    store->SetInt("level", 3);
    EXPECT_EQ(3u, observer.changes.size());
}

TEST(SettingsManagerTest, RewritingAStoredValueAfterARestartIsNoChange)
{
    // The temporary store ends with this statement. The next one compares with the value as read
    // back, which an INI file can return as text, and must still find it equal to true.
    OpenStore("RewriteStore")->SetBool("on", true);
    auto store = OpenStore("RewriteStore");
    RecordingObserver observer;
    store->RegisterObserver(&observer);
    store->SetBool("on", true);
    EXPECT_TRUE(observer.changes.empty());
}

TEST(SettingsManagerTest, AStoreThatCannotBeReadThrows)
{
    // Root may read a file whatever its permissions, so the test only means something for an
    // ordinary user.
    if (Brenic::Test::RerunAsUnprivilegedUser())
        return;
    const QString file = static_cast<SettingsManager*>(OpenStore("LockedStore").get())->GetFileName();
    {
        auto store = OpenStore("LockedStore");
        store->SetInt("x", 1);
    }
    {
        // Changed on disk since this process read it: QSettings keeps a file it read in a cache
        // for as long as its size and time stay, and would not read it again.
        QFile changed(file);
        ASSERT_TRUE(changed.open(QIODevice::Append));
        changed.write("\n[more]\ny=2\n");
    }
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
    // Proves the lock works for this user, so that the exception expected next has the unreadable
    // file as its cause.
    ASSERT_FALSE(QFile(file).open(QIODevice::ReadOnly));
    EXPECT_THROW(OpenStore("LockedStore"), Brenic::Exception);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(SettingsManagerTest, AStoreDamagedOnDiskStillSavesWithoutClaimingItCannot)
{
    // This store stays open while its file is damaged, so the next save meets content that no
    // longer parses. That format error must not be logged as a failed write.
    auto store = OpenStore("DamagedStore");
    store->SetInt("before", 1);
    const QString file = static_cast<SettingsManager*>(store.get())->GetFileName();
    {
        // Another program (or a crash) leaves a section header without its end.
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::Append));
        damaged.write("\n[unclosed\nlost=1\n");
    }
    // Capturing starts after the set-up, so only errors logged from here on count.
    Brenic::Test::LogCapture errors(google::GLOG_ERROR);
    store->SetInt("after", 2);
    store->SetString("later", "text");
    EXPECT_FALSE(errors.Has("Cannot write the settings file")) << errors.Text();
    auto reopened = OpenStore("DamagedStore");
    EXPECT_EQ(2, reopened->GetInt("after", 0));
    EXPECT_EQ("text", reopened->GetString("later", ""));
    EXPECT_EQ(1, reopened->GetInt("before", 0));
}

TEST(SettingsManagerTest, AStoreDamagedBeforeTheStartGivesWhatCanBeReadAndSavesAgain)
{
    QString file;
    {
        // Closed before the damage is done, so that here it is the opening of a store that meets
        // the broken file.
        auto store = OpenStore("DamagedAtStartStore");
        store->SetInt("kept", 5);
        file = static_cast<SettingsManager*>(store.get())->GetFileName();
    }
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::Append));
        damaged.write("\n[unclosed\nlost=1\n");
    }
    // Declared outside the macro, which wraps its statement in a block of its own.
    std::unique_ptr<ISettingsManager> store;
    ASSERT_NO_THROW(store = OpenStore("DamagedAtStartStore")) << "a damaged file does not stop the program";
    EXPECT_EQ(5, store->GetInt("kept", 0));
    Brenic::Test::LogCapture errors(google::GLOG_ERROR);
    store->SetInt("after", 2);
    EXPECT_FALSE(errors.Has("Cannot write the settings file")) << errors.Text();
    store.reset();
    EXPECT_EQ(2, OpenStore("DamagedAtStartStore")->GetInt("after", 0));
}

TEST(SettingsManagerTest, AWriteThatFailsIsStillReported)
{
    if (Brenic::Test::RerunAsUnprivilegedUser())
        return;
    auto store = OpenStore("ReadOnlyStore");
    store->SetInt("x", 1);
    const QString file = static_cast<SettingsManager*>(store.get())->GetFileName();
    const QString folder = QFileInfo(file).absolutePath();
    const auto folderPermissions = QFile::permissions(folder);
    // Both locks are needed: a save may write a new file and rename it over the old one, which
    // takes write access to the folder and not to the file. The folder keeps its execute bit so
    // that the path can still be reached.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Brenic::Test::LogCapture errors(google::GLOG_ERROR);
    store->SetInt("y", 2);
    // Put back at once, since other stores may live in the same folder.
    QFile::setPermissions(folder, folderPermissions);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(errors.Has("Cannot write the settings file"));
}

TEST(SettingsManagerTest, FrameworkKeys)
{
    // The texts are spelled out because stored settings are found by them: under a changed key, a
    // user's choice would look missing and the default would be used.
    EXPECT_EQ("autoUpdate", ISettingsManager::KEY_AUTOUPDATE);
    EXPECT_TRUE(ISettingsManager::DEFAULT_AUTOUPDATE);
    EXPECT_EQ("sendStatistics", ISettingsManager::KEY_STATISTICS);
    EXPECT_FALSE(ISettingsManager::DEFAULT_STATISTICS) << "statistics only once the user allows them";
    EXPECT_EQ("Mail", ISettingsManager::NAME_EMAIL_SETTINGS);
}

} // namespace
