// A member of a bus for the tests, in a process of its own. Arguments: context name, member name, then
// optionally "--stall-ms N" (time limit for a begun packet), "--server-expects-uid N" and
// "--client-expects-uid N" (the user id a peer must have, at that end). Commands on standard input, one a line: "say NAME DATA" ("*" as NAME says it to all),
// "members", "wait-sent MS", "exit". Replies and events on standard output, one a line:
// "HOSTING", "JOINED who", "QUIT who", "MESSAGE from data", "RESULT id code", "MEMBERS a,b,c",
// "SENT true|false".
#include "IPC/Bazaar/Bazaar.h"
#include "IPC/Bazaar/BazaarPrivate.h"
#include "IPC/Bazaar/LocalAccess.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <glog/logging.h>
#include <iostream>
#include <memory>
#include <unistd.h>

using namespace Brenic::Bazaar;

namespace {
void Reply(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

class PrintingListener : public Listener {
public:
    void OnMessage(const QString& from, const QByteArray& what) override
    {
        Reply("MESSAGE " + from + " " + QString::fromUtf8(what));
    }
    void OnResult(MessageId msgId, ErrorCode errorCode, const QString&) override
    {
        Reply(QString("RESULT %1 %2").arg(msgId).arg(GetErrorString(errorCode)));
    }
    void OnNewMember(const QString& who) override { Reply("JOINED " + who); }
    void OnMemberQuit(const QString& who) override { Reply("QUIT " + who); }
};

// Tells the test when this process has become the bus's host.
class HostingSink : public google::LogSink {
public:
    void send(google::LogSeverity, const char*, const char*, int, const struct ::tm*, const char* message,
              size_t length) override
    {
        if (std::string(message, length).find("A server has been initialized on") != std::string::npos)
            Reply("HOSTING");
    }
};
} // namespace

int main(int argc, char** argv)
{
    FLAGS_logtostderr = true;
    google::InitGoogleLogging(argv[0]);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    for (int i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == "--stall-ms")
            SetStallLimitMsForTest(args[i + 1].toInt());
        else if (args[i] == "--server-expects-uid")
            SetExpectedPeerUidForTest(CheckingEnd::Server, uid_t(args[i + 1].toUInt()));
        else if (args[i] == "--client-expects-uid")
            SetExpectedPeerUidForTest(CheckingEnd::Client, uid_t(args[i + 1].toUInt()));
    }
    HostingSink sink;
    google::AddLogSink(&sink);
    auto listener = std::make_shared<PrintingListener>();
    auto context = std::make_unique<Context>(args[1], args[2], listener);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    const auto handle = [&](const QString& text) {
        const QString command = text.section(' ', 0, 0);
        if (command == "say") {
            const QString name = text.section(' ', 1, 1);
            const QByteArray data = text.section(' ', 2).toUtf8();
            const MessageId id = name == "*" ? context->Say(data) : context->Say(name, data);
            Reply(QString("ID %1").arg(id));
        } else if (command == "members") {
            Reply("MEMBERS " + context->Members().join(','));
        } else if (command == "wait-sent") {
            const bool sent = context->WaitForAllMessagesSent(text.section(' ', 1, 1).toLongLong());
            Reply(QString("SENT ") + (sent ? "true" : "false"));
        } else if (command == "exit") {
            app.quit();
        }
    };
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, int(got));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            handle(line);
        }
    });
    const int code = app.exec();
    context.reset();
    google::RemoveLogSink(&sink);
    return code;
}
