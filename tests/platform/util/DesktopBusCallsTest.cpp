// What the file manager and logind are asked through the desktop bus module, on a private bus
// (dbus-daemon) standing in for both the session and the system bus, with stand-ins for the two
// services that record the calls and answer as told.
#include "util/SystemServices.h"

#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

using namespace Brenic;

namespace {

// One D-Bus object: the interface with its methods' introspection, and what it is told to answer.
// It lives on a thread of its own, so it answers while the test's thread waits for the reply.
class StandIn : public QDBusVirtualObject {
public:
    StandIn(QString interface, QString methods) : m_interface(std::move(interface)), m_methods(std::move(methods)) {}

    QString introspect(const QString&) const override
    {
        return "<interface name=\"" + m_interface + "\">" + m_methods + "</interface>";
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // False tells Qt the message was not handled here, so calls to other interfaces never
        // appear in the record.
        if (message.interface() != m_interface)
            return false;
        // The test's thread reads the calls and sets the refusal while this runs on the services
        // thread, so one mutex guards both. The call is stored before the reply is sent: once the
        // caller has its answer, Calls() already includes it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(message);
        // An empty refusal means acceptance, answered by a reply without values; any other text
        // goes back as the message of an access error.
        connection.send(m_refusal.isEmpty()
                            ? message.createReply()
                            : message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", m_refusal));
        return true;
    }
    void Refuse(const QString& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refusal = text;
    }
    // Returns a copy made under the lock, so a test can go through it while further calls arrive.
    QList<QDBusMessage> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    const QString m_interface, m_methods;
    std::mutex m_mutex;
    QString m_refusal;
    QList<QDBusMessage> m_calls;
};

class DesktopBusCalls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_daemon = new QProcess;
        // Without forking, the daemon stays the direct child of this QProcess, so the kill at the
        // end reaches it. Its address is printed on standard output, where the loop below waits
        // for it.
        s_daemon->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(s_daemon->waitForStarted()) << "dbus-daemon is needed (scripts/deps)";
        // Waits for a complete line, so a partly written address is never used.
        while (!s_daemon->canReadLine())
            ASSERT_TRUE(s_daemon->waitForReadyRead(10000)) << "dbus-daemon printed no address";
        s_address = QString::fromUtf8(s_daemon->readLine()).trimmed();
        // Both buses of the program are this one, before anything opens them.
        setenv("DBUS_SESSION_BUS_ADDRESS", s_address.toUtf8().constData(), 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", s_address.toUtf8().constData(), 1);
    }
    static void TearDownTestSuite()
    {
        s_daemon->kill();
        s_daemon->waitForFinished();
        delete s_daemon;
    }

    void SetUp() override { m_servicesThread.start(); }

    // Offers the service under its name on the private bus as long as the test runs.
    StandIn* Offer(const QString& service, const QString& path, const QString& interface, const QString& methods)
    {
        m_standIns.push_back(std::make_unique<StandIn>(interface, methods));
        // The vector keeps ownership; the returned pointer stays valid until the fixture is
        // destroyed, even when the vector grows.
        StandIn* object = m_standIns.back().get();
        // Moved before it is registered, so that no call can be delivered on the test's thread,
        // which blocks while it waits for the reply.
        object->moveToThread(&m_servicesThread);
        m_services << service;
        m_paths << path;
        // The connection has a name of its own, apart from the buses the tested code opens.
        // Connecting again under that name gives the existing connection, which is how TearDown
        // gets back to it.
        QDBusConnection connection = QDBusConnection::connectToBus(s_address, "services");
        EXPECT_TRUE(connection.isConnected());
        // The object is registered before the service name, so whoever sees the name also finds
        // the object.
        EXPECT_TRUE(connection.registerVirtualObject(path, object));
        EXPECT_TRUE(connection.registerService(service));
        return object;
    }
    void TearDown() override
    {
        QDBusConnection connection = QDBusConnection::connectToBus(s_address, "services");
        for (const QString& service : m_services)
            connection.unregisterService(service);
        for (const QString& path : m_paths)
            connection.unregisterObject(path);
        m_servicesThread.quit();
        m_servicesThread.wait();
    }

    static QProcess* s_daemon;
    static QString s_address;
    QStringList m_services, m_paths;
    // QCoreApplication keeps references to these arguments, so they are members declared before
    // m_app: they are initialised first and destroyed after it.
    int m_argc = 1;
    char m_name[5] = "test";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app{m_argc, m_argv};
    QThread m_servicesThread;
    std::vector<std::unique_ptr<StandIn>> m_standIns;
};

QProcess* DesktopBusCalls::s_daemon = nullptr;
QString DesktopBusCalls::s_address;

// The introspection data gives the argument types: "as" is a list of strings, "s" a string and,
// below, "b" a boolean.
const char* const kShowItems =
    "<method name=\"ShowItems\"><arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method>";
const char* const kPower = "<method name=\"PowerOff\"><arg type=\"b\" direction=\"in\"/></method>"
                           "<method name=\"Hibernate\"><arg type=\"b\" direction=\"in\"/></method>";

} // namespace

TEST_F(DesktopBusCalls, TheFileManagerIsAskedToShowTheFilesSelected)
{
    StandIn& fileManager = *Offer("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                  "org.freedesktop.FileManager1", kShowItems);
    QTemporaryDir folder;
    // One name holds a space, to show that it survives the conversion to a URL and back to text.
    const QString first = folder.filePath("a b.mp4"), second = folder.filePath("c.mkv");
    EXPECT_TRUE(Util::ExploreFile(ioPath::FromQString(folder.path()), {ioPath::FromQString(first), ioPath::FromQString(second)}));
    const QList<QDBusMessage> calls = fileManager.Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].member(), "ShowItems");
    ASSERT_EQ(calls[0].arguments().size(), 2);
    // Both files must arrive in a single call, as file URLs in the order given.
    EXPECT_EQ(calls[0].arguments()[0].toStringList(),
              QStringList({QUrl::fromLocalFile(first).toString(), QUrl::fromLocalFile(second).toString()}));
    EXPECT_EQ(calls[0].arguments()[1].toString(), QString());
}

TEST_F(DesktopBusCalls, AFileManagerThatRefusesIsToldAndTheFolderIsOpenedInstead)
{
    StandIn& fileManager = *Offer("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                  "org.freedesktop.FileManager1", kShowItems);
    fileManager.Refuse("No window here");
    Brenic::Test::LogCapture log;
    // The folder is missing, so opening it fails too (and starts no program).
    EXPECT_FALSE(Util::ExploreFile(ioPath("/nonexistent/folder"), {ioPath("/nonexistent/folder/a.mp4")}));
    // The file manager was still asked, exactly once; the false result means that opening the
    // folder failed as well.
    EXPECT_EQ(fileManager.Calls().size(), 1);
    EXPECT_TRUE(log.Has("The file manager refused to show the files", "No window here")) << log.Text();
}

TEST_F(DesktopBusCalls, PowerActionsAskLogindInteractivelyAndReportItsAnswer)
{
    StandIn& logind = *Offer("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", kPower);
    EXPECT_TRUE(Util::TurnOffSystem());
    EXPECT_TRUE(Util::HibernateSystem());
    QList<QDBusMessage> calls = logind.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].member(), "PowerOff");
    EXPECT_EQ(calls[1].member(), "Hibernate");
    for (const QDBusMessage& call : calls)
        EXPECT_EQ(call.arguments(), QVariantList({true})) << "logind may ask for authorisation";

    logind.Refuse("Interactive authentication required.");
    Brenic::Test::LogCapture log;
    EXPECT_FALSE(Util::TurnOffSystem());
    EXPECT_TRUE(log.Has("PowerOff was refused: Interactive authentication required.")) << log.Text();
}

TEST_F(DesktopBusCalls, WithoutLogindThePowerActionsFailAndSaySo)
{
    Brenic::Test::LogCapture log;
    // No service is offered in this test, so nothing on the private bus owns logind's name.
    EXPECT_FALSE(Util::HibernateSystem());
    EXPECT_TRUE(log.Has("Cannot Hibernate: logind is not available")) << log.Text();
}
