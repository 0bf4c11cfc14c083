// The IPC controller on a real bus with a peer process: availability requests are answered to the
// member that asks, never to a name a message merely gives; malformed and oversized commands change
// nothing; the product tables of this product are empty.
#include "IPC/IPCController/AppManager.h"
#include "IPC/IPCController/IPCController.h"
#include "app/IPC/Bazaar/PeerProcess.h"
#include "framework/ProductAppID.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Brenic::App;

namespace {

class FakeCustomization : public ICustomizationManager {
public:
    std::string GetApplicationSettingsName() const override { return "Reelsmith"; }
    std::string GetProductSettingsName() const override { return "ReelsmithProduct"; }
    std::string GetProductName() const override { return "Reelsmith"; }
    std::string GetProductTitle() const override { return "Reelsmith"; }
    std::string GetVersion() const override { return "1.2"; }
    std::string GetIconPath() const override { return ""; }
    std::string GetLink(int) const override { return ""; }
    void SetLocale(const std::string&) override {}
    std::string GetLocale() const override { return "en"; }
    void CustomizeWidget(QWidget*) const override {}
};

// Gives each test its own runtime folder, so that its bus is apart from the one of the user's
// session and from other tests. The folder gets mode 0700 because the bus does not put its socket
// in a folder that others may enter.
class IPCControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    // The variable is process-wide and would otherwise name a deleted folder for the tests that
    // run later.
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }
    QTemporaryDir m_runtime;
    QByteArray m_saved;
    const QString m_id = "Reelsmith:Reelsmith:1.2.0.0:ReelsmithProduct";
};

} // namespace

TEST_F(IPCControllerTest, AvailabilityIsAnsweredOnlyToTheMemberThatAsks)
{
    auto customization = std::make_shared<FakeCustomization>();
    // The peers address the controller by this id, so a mismatch would make every later wait fail
    // without telling why.
    ASSERT_EQ(AppManager::GetCurrentConnectId(customization), m_id);
    IPCController controller(customization, nullptr, QString());
    Peer peer(IPCController::CONTEXT_NAME_FOR_ALL_PRODUCT, "peer");
    Peer other(IPCController::CONTEXT_NAME_FOR_ALL_PRODUCT, "other");
    // Nothing is sent before all three are on the bus, since a message to a member that has not
    // joined finds no recipient.
    ASSERT_TRUE(peer.WaitMembers(m_id + ",other,peer"));
    // The peer's list does not show what the controller knows, so the controller's own view is
    // waited for separately.
    ASSERT_TRUE(WaitUntil([&] { return !controller.IsAlone(); }));

    // The line a peer prints for the answer: the sender's id, then the command, which carries that
    // id again as its value.
    const QString answer = "MESSAGE " + m_id + " <AVAILABLE_STATE:" + m_id + ">";
    // Naming another member, a line break, a missing ">", a command far too long: nothing is sent.
    peer.Send("say " + m_id + " <REQUEST_AVAILABILITY:other>");
    peer.Send("say " + m_id + " <REQUEST_AVAILABILITY:peer");
    peer.Send("say " + m_id + " <REQUEST_AVAILABILITY:" + QString(70000, 'p') + ">");
    peer.Send("say " + m_id + " <request_availability:peer>");
    peer.Send("say " + m_id + " <REQUEST_AVAILABILITY:peer>");
    ASSERT_TRUE(peer.WaitFor(answer));
    // This is the result of the fifth send, the only well-formed request naming its sender.
    // Exactly one answer by then shows that the four before it gave none.
    ASSERT_TRUE(WaitUntil([&] { return peer.Count("RESULT 5 OK") == 1; }));
    EXPECT_EQ(peer.Count(answer), 1);
    EXPECT_FALSE(other.Lines().join('\n').contains("AVAILABLE_STATE"));

    // The same member now asks for itself and is answered, so its silence above was not a broken
    // connection.
    other.Send("say " + m_id + " <REQUEST_AVAILABILITY:other>");
    ASSERT_TRUE(other.WaitFor(answer));
}

TEST_F(IPCControllerTest, AControllerAloneOnTheBusKnowsNoSibling)
{
    auto customization = std::make_shared<FakeCustomization>();
    IPCController controller(customization, nullptr, QString());
    ASSERT_TRUE(WaitUntil([&] { return controller.IsAlone(); }));
    // The number has no meaning here: with empty product tables no id belongs to a sibling.
    const auto appId = AppManager::AppID(1);
    EXPECT_FALSE(controller.IsConnected(appId));
    EXPECT_FALSE(controller.IsAvailable(appId));
    EXPECT_FALSE(controller.IsStartedFrom(appId));
    int failures = 0;
    controller.SendIPCMessage(appId, "<OPEN_PROJECT:x>", nullptr, [&] { ++failures; });
    // Checked without waiting: the failure callback has to run once, before SendIPCMessage
    // returns.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(AppManager::GetProcessName(appId), QString());
    EXPECT_FALSE(AppManager::RunProcess(appId));
    EXPECT_FALSE(AppManager::IsProcessRunning(appId));
    // The list still holds one entry, the running program itself, with an empty app id.
    const AppManager::AppInfoList list = AppManager::GetOrderedListAppInfo(appId, customization, nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.back().first.GetAppID(), QString());
    EXPECT_EQ(list.back().first.GetName1(), "Reelsmith");
}

TEST(ProductAppID, TheTextFormGivesBackItsPartsAndTellsValidity)
{
    // The parts contain the separator ":" and a "%", which must come back unchanged and not shift
    // the fields when the text is split.
    const ProductAppID id("a:b", "c%d", std::array<int, 4>{{1, -1, 0, 7}}, "x:y");
    const ProductAppID parsed(id.ToString());
    EXPECT_EQ(parsed.GetName1(), "a:b");
    EXPECT_EQ(parsed.GetName2(), "c%d");
    EXPECT_EQ(parsed.GetVersion(1), -1);
    EXPECT_EQ(parsed.GetAppID(), "x:y");
    EXPECT_EQ(parsed.ToString(), id.ToString());
    // A version number of -1 in the second place is valid, while -2 in that place is refused
    // below, as is -1 in the first.
    EXPECT_TRUE(parsed.IsValid());
    EXPECT_FALSE(ProductAppID("a::1.0.0.0:x").IsValid());
    EXPECT_FALSE(ProductAppID("a:b:-1.0.0.0:x").IsValid());
    EXPECT_FALSE(ProductAppID("a:b:1.-2.0.0:x").IsValid());
    EXPECT_FALSE(ProductAppID("not an id").IsValid());
}
