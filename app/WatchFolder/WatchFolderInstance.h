// The running watch folder's door: a local socket, in a folder only this user can enter, through
// which a later start of the program asks the process that holds watch-folder mode to come forward
// (and to add the files it was given) instead of running beside it.
#pragma once

#include "core/LocalServer.h"

#include <QObject>
#include <QStringList>

namespace Brenic {
namespace WatchFolder {

class WatchFolderInstance : public QObject {
    Q_OBJECT
public:
    explicit WatchFolderInstance(QObject* parent = nullptr);
    ~WatchFolderInstance() override;

    // The socket that belongs to the lock file (one per user and lock).
    static QString SocketPath(const QString& lockFile);
    // Opens the door (while this process holds watch-folder mode) or closes it.
    bool Listen(const QString& lockFile);
    void Close();
    // Asks the process behind the door to come forward with the files; false when none answered.
    static bool AskToShow(const QString& lockFile, const QStringList& files);

signals:
    void ShowRequested(const QStringList& files);

private:
    void OnConnection();

    Core::LocalServer m_server;
};

} // namespace WatchFolder
} // namespace Brenic
