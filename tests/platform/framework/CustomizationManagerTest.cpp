/*
 * Checks how a customization ini file is turned into store names, product texts, a version and
 * numbered links. The constructor reads the file and throws if it is missing, unreadable as ini or
 * lacks the application settings name; the getters then answer from it. Links to local files are
 * resolved and checked for existence.
 */
#include "framework/CustomizationManager.h"

#include "TestEnvironment.h"
#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Brenic::App;

namespace {

// Writes an ini file into the test home and returns its full path. A folder within the name must
// exist already. The QFile closes on return, so the content is on disk before the caller's
// constructor reads it.
std::string WriteIni(const char* name, const char* content)
{
    const QString path = Brenic::Test::TestHome() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    return path.toStdString();
}

TEST(CustomizationManagerTest, TheShippedFileNamesTheStoresAndTheProduct)
{
    // A bare file name, not a path: the constructor has to find the shipped file by itself.
    CustomizationManager c("ReelsmithCustom.ini");
    EXPECT_EQ("Reelsmith", c.GetApplicationSettingsName());
    EXPECT_EQ("ReelsmithProduct", c.GetProductSettingsName());
    EXPECT_EQ("Reelsmith", c.GetProductTitle());
    EXPECT_FALSE(c.GetVersion().empty());
    EXPECT_FALSE(c.IsHardwareAccelerationDisabled());
}

TEST(CustomizationManagerTest, ReadsNamesTextsAndLinks)
{
    CustomizationManager c(WriteIni("custom.ini",
                                    "[Settings]\nApplicationSettingsName=App\n"
                                    "[Product]\nName=Prod\nVersion=2.1\nDisableHardwareAcceleration=true\n[Links]\n61=https://example.org/updates\n"));
    EXPECT_EQ("App", c.GetApplicationSettingsName());
    // A missing product store name is no error and reads as empty, unlike the application's.
    EXPECT_EQ("", c.GetProductSettingsName());
    EXPECT_EQ("Prod", c.GetProductTitle()); // falls back to the name
    EXPECT_EQ("2.1", c.GetVersion());
    EXPECT_TRUE(c.IsHardwareAccelerationDisabled());
    EXPECT_EQ("https://example.org/updates", c.GetLink(61));
    EXPECT_EQ("", c.GetLink(62));
    c.SetLocale("de_DE");
    EXPECT_EQ("de_DE", c.GetLocale());
}

TEST(CustomizationManagerTest, LinksToFilesBecomeFileAddressesAndMissingFilesGiveNoLink)
{
    const QString home = Brenic::Test::TestHome();
    QDir().mkpath(home + "/doc");
    QFile readme(home + "/doc/guide.md");
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.write("# Guide\n");
    readme.close();
    // The ini lies in res, so "../doc/guide.md" leads to doc/guide.md under the home only if it is
    // resolved from the ini's own folder and not from the working directory.
    QDir().mkpath(home + "/res");
    CustomizationManager c(WriteIni("res/links.ini",
                                    "[Settings]\nApplicationSettingsName=App\n[Product]\nName=Prod\n[Links]\n"
                                    "40=\"../doc/guide.md#help\"\n35=../doc/guide.md\n48=\"../doc/missing.md#formats\"\n"
                                    "51=mailto:someone@example.org\n52=\n"));
    // The fragment is no part of the file name: it is set aside for the existence check and put
    // back on the address, giving an address that ends in guide.md#help.
    EXPECT_EQ(QUrl::fromLocalFile(home + "/doc/guide.md").toString().toStdString() + "#help", c.GetLink(40));
    EXPECT_EQ(QUrl::fromLocalFile(home + "/doc/guide.md").toString().toStdString(), c.GetLink(35));
    EXPECT_EQ("", c.GetLink(48));
    // Addresses with a scheme of their own pass unchanged, with no file check.
    EXPECT_EQ("mailto:someone@example.org", c.GetLink(51));
    EXPECT_EQ("", c.GetLink(52));

    // Every link of the shipped file leads to a page that is there.
    CustomizationManager shipped("ReelsmithCustom.ini");
    // These keys must stay local pages in the shipped file; a web address here fails the test.
    // Only the page is checked, since toLocalFile drops the fragment.
    for (int key : {12, 25, 26, 35, 40, 48, 51}) {
        const QUrl url(QString::fromStdString(shipped.GetLink(key)));
        ASSERT_TRUE(url.isLocalFile()) << key;
        EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile()) << key;
    }
}

TEST(CustomizationManagerTest, BrokenFilesThrowTheConfigurationError)
{
    EXPECT_THROW(CustomizationManager(Brenic::Test::TestHome().toStdString() + "/missing.ini"), Brenic::Exception);
    // Valid ini syntax, but without the application settings name.
    EXPECT_THROW(CustomizationManager(WriteIni("nostore.ini", "[Product]\nName=Prod\n")), Brenic::Exception);
    EXPECT_THROW(CustomizationManager(WriteIni("garbage.ini", "\x01\x02 not an ini")), Brenic::Exception);
}

} // namespace
