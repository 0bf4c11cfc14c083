// The local message bus shared by the maker's applications of one user: a context joins a bus under a
// member name, says messages to one member or to all, and tells its listeners what arrives.
//
// One process of the bus hosts the server; every member, the host included, connects to it. Whoever
// finds no server hosts one, and when the host goes the members left behind elect a new one. Everything
// reaches the listeners on the thread that made the context, which must run an event loop.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

namespace Brenic {
namespace Bazaar {

// The outcome of a message; the values travel by their names ("OK", "UNKNOWN", ...).
enum ErrorCode {
    NoError = 0,
    ErrorUnknown = 1,
    ErrorNotSent = 2,      // the sender could not write the whole packet to its own socket
    ErrorNotWritten = 3,   // the server could not write the whole packet to the recipient
    ErrorNoRecipient = 4,  // no member of that name (for a message to all: no member at all)
};

typedef qint64 MessageId;

// The wire name of a code; "UNKNOWN" for 1 and anything outside the table.
QString GetErrorString(ErrorCode code);

class Listener {
public:
    virtual ~Listener() = default;
    virtual void OnMessage(const QString& from, const QByteArray& what) = 0;
    virtual void OnResult(MessageId msgId, ErrorCode errorCode, const QString& errorDescription) = 0;
    virtual void OnNewMember(const QString& who) = 0;
    virtual void OnMemberQuit(const QString& who) = 0;
};

class Context : public QObject {
    Q_OBJECT
public:
    enum Flags {
        NoServer = 1,        // never host the server; stay unconnected when there is none
        HoldForMembers = 2,  // keep a message to a named recipient queued until it is a member
    };

    // Connects in the background. One (context name, member name) pair per process: a second context
    // with a pair in use logs an error and never connects.
    Context(const QString& contextName, const QString& memberName, std::shared_ptr<Listener> listener = nullptr,
            int flags = 0);
    ~Context() override;

    // Listeners are held weakly; a null one is ignored, one added twice is told twice.
    void Listen(std::shared_ptr<Listener> listener);

    // A message to every member, this one included; its outcome arrives once per member.
    MessageId Say(const QByteArray& data);
    MessageId Say(const QString& recipient, const QByteArray& data);

    // These wait at most the limit, processing the thread's events meanwhile.
    bool WaitForAllMessagesSent(qint64 limitMs);  // nothing queued and no outcome outstanding
    bool WaitForAllMessagesSentIgnoringResults(qint64 limitMs);
    bool WaitMember(const QString& name, qint64 limitMs);

    bool HasMember(const QString& name) const;
    // Every member, this one included, sorted; empty until the server first told who is on the bus.
    QStringList Members() const;

    // The file of the bus's local socket; empty when no private folder for it could be made.
    QString SocketPath() const;

    class Impl;

signals:
    void GotMessage(const QString& from, const QByteArray& what);
    void GotResult(Brenic::Bazaar::MessageId msgId, Brenic::Bazaar::ErrorCode errorCode,
                   const QString& errorDescription);
    void MemberJoined(const QString& who);
    void MemberQuit(const QString& who);

private:
    Impl* m_impl;
};

} // namespace Bazaar
} // namespace Brenic

Q_DECLARE_METATYPE(Brenic::Bazaar::ErrorCode)
