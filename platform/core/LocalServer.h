// Listens on a local (Unix domain) socket file and hands over the connections it accepts as
// LocalSockets, on the event loop of the thread that owns it.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace Brenic {
namespace Core {

class LocalSocket;

class LocalServer : public QObject {
    Q_OBJECT
public:
    explicit LocalServer(QObject* parent = nullptr);
    // Closes as Close does.
    ~LocalServer() override;

    // Removes what is at the path (the socket file of a server that ended without closing); false
    // when something is still there afterwards.
    static bool RemoveSocketFile(const QString& path);

    // Listens on the path. The socket file appears there whole and with access for its user only
    // (mode 0700): it is made in a private temporary folder beside the path and moved into place,
    // replacing what was there. False when the path does not fit a socket address or the folder
    // refuses (ErrorString says why).
    bool Listen(const QString& path);
    bool IsListening() const { return m_fd >= 0; }
    QString ErrorString() const { return m_error; }
    // Stops listening and removes the socket file. Connections taken already stay open; those not
    // taken yet are dropped with the server.
    void Close();

    bool HasPendingConnections() const { return !m_pending.isEmpty(); }
    // The oldest connection not taken yet, a child of the server, or null.
    LocalSocket* NextPendingConnection();

signals:
    // Connections are waiting to be taken.
    void NewConnection();

private:
    void OnAcceptable();
    bool Fail(const QString& what, int error);

    int m_fd = -1;
    QString m_path;
    QString m_error;
    QSocketNotifier* m_notifier = nullptr;
    QList<LocalSocket*> m_pending;
};

} // namespace Core
} // namespace Brenic
