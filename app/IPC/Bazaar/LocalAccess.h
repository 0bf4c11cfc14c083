// Who may reach the bus: its sockets live in a folder only the user can enter, and both ends of a
// connection check that the peer runs under the same user id.
#pragma once

#include <QString>
#include <sys/types.h>

namespace Brenic {
namespace Bazaar {

// $XDG_RUNTIME_DIR when it is a folder of the user's that no one else can enter; otherwise the folder
// "brenic-bazaar-<uid>" in the temporary folder, made with mode 0700 when missing and used only when
// it is a real folder (not a link) of the user's with that mode. Empty when neither is usable.
QString PrivateSocketFolder();

// Whether the path is a folder (not a link) owned by the uid with no access for group or others.
bool IsPrivateFolder(const QString& path, uid_t uid);

// The user id of the process at the other end of a connected local socket; false when it can't be told.
bool PeerUid(int socketDescriptor, uid_t& uid);

// Which end of a connection checks its peer: the server its clients, or a client its server.
enum class CheckingEnd { Server, Client };

// The user id a peer must have: the process's own. Tests may stand in another, for one end or both,
// to see a peer refused.
uid_t ExpectedPeerUid(CheckingEnd end);
void SetExpectedPeerUidForTest(uid_t uid);
void SetExpectedPeerUidForTest(CheckingEnd end, uid_t uid);
void ResetExpectedPeerUidForTest();

// Whether the peer on the descriptor runs under the user id the checking end expects.
bool PeerAllowed(int socketDescriptor, CheckingEnd end, uid_t* peerUid = nullptr);

} // namespace Bazaar
} // namespace Brenic
